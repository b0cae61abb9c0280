# Sanitizer builds compile everything, the framework included, with the chosen checks, each in
# a build folder of its own so the normal build stays fast:
#   cmake -B build-asan -DSTILLWAVE_SANITIZE=address,undefined
#   cmake -B build-tsan -DSTILLWAVE_SANITIZE=thread
set(STILLWAVE_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")

if(STILLWAVE_SANITIZE)
    add_compile_options(-fsanitize=${STILLWAVE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all -g1)
    add_link_options(-fsanitize=${STILLWAVE_SANITIZE})
endif()
