# Sanitizer builds compile everything, the framework included, with the chosen checks, each in
# a build folder of its own so the normal build stays fast:
#   cmake -B build-asan -DSTILLWAVE_SANITIZE=address,undefined
#   cmake -B build-tsan -DSTILLWAVE_SANITIZE=thread
set(STILLWAVE_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")

if(STILLWAVE_SANITIZE)
    add_compile_options(-fsanitize=${STILLWAVE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all -g1)
    add_link_options(-fsanitize=${STILLWAVE_SANITIZE})
endif()

# Assertions on in an optimised build: with JUCE_LOG_ASSERTIONS the framework keeps its jasserts
# (its message-thread checks among them) in optimised code and reports each through the logger,
# where the test main turns it into a test failure; plain assert() stays on in the code that does
# not use the framework. The address-sanitizer build uses it.
option(STILLWAVE_ASSERTIONS "Keep assertions in an optimised build and fail tests on them" OFF)

if(STILLWAVE_ASSERTIONS)
    foreach(language C CXX)
        foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
            string(REPLACE "-DNDEBUG" "" CMAKE_${language}_FLAGS_${config} "${CMAKE_${language}_FLAGS_${config}}")
        endforeach()
    endforeach()

    add_compile_definitions(JUCE_LOG_ASSERTIONS=1)
endif()

# The fuzzing build: clang only, everything instrumented for libFuzzer with the address and
# undefined-behaviour checks; the harnesses in tests/fuzz link the fuzzer's own main.
option(STILLWAVE_FUZZ "Build the libFuzzer harnesses (clang)" OFF)

if(STILLWAVE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzzing build needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
    endif()

    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all -g1)
    add_link_options(-fsanitize=address,undefined)
endif()
