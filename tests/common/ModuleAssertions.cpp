// Where a loaded plug-in module of the build that keeps assertions reports a failed assertion of
// its own copy of the framework (src/ModuleAssertionReporter.cpp): each fails the test that is
// running, on whichever thread the module asserted; one outside any test fails the run, as
// googletest counts a failure outside the tests. Compiled into every test program that loads a
// module, which exports this one function (cmake/TestPrograms.cmake).

#include <gtest/gtest.h>

extern "C" __attribute__ ((visibility ("default"))) void stillwave_module_assertion_failed (const char* message)
{
    ADD_FAILURE() << "in a loaded plug-in module: " << message;
}
