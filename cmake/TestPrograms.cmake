# One test program of a tests/ folder, found by ctest test by test:
#
#   stillwave_add_tests(<name> <sources...> [LINK <libraries...>] [PLAIN])
#
# A program links the shared test main (tests/common: the framework's message loop, and a failed
# assertion of the framework as a test failure) with the plug-in's code; PLAIN ones, such as the
# DSP's, link googletest's own main and only what LINK names. Every test gets a time limit, so a
# hang fails the run instead of holding it.
function(stillwave_add_tests name)
    cmake_parse_arguments(PARSE_ARGV 1 tests "PLAIN" "" "LINK")

    add_executable(${name} ${tests_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")

    if(tests_PLAIN)
        target_link_libraries(${name} PRIVATE ${tests_LINK} GTest::gtest_main stillwave_warnings)
    else()
        target_link_libraries(${name} PRIVATE ${tests_LINK} stillwave_test_main stillwave_warnings)
    endif()

    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${STILLWAVE_TEST_TIMEOUT} ${STILLWAVE_CRASH_CHECK})
endfunction()

# A test program that loads the plug-in's modules hears of their failed assertions in the build
# that keeps them (src/ModuleAssertionReporter.cpp): it exports the one function they report to.
function(stillwave_hear_module_assertions name)
    if(WIN32)
        return()
    endif()

    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/common/ModuleAssertions.cpp")
    target_link_libraries(${name} PRIVATE GTest::gtest)
    target_link_options(${name} PRIVATE "LINKER:--export-dynamic-symbol=stillwave_module_assertion_failed")
    # The tests may expect a failed assertion where the framework keeps them.
    target_compile_definitions(${name} PRIVATE STILLWAVE_ASSERTIONS=$<BOOL:${STILLWAVE_ASSERTIONS}>)
endfunction()
