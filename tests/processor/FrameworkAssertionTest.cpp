// In the build that keeps assertions (the address-sanitizer build, where the framework logs and so
// keeps its jasserts in optimised code), a failed framework assertion fails the test it happens
// in; elsewhere there is nothing to check.

#include <juce_core/juce_core.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#if JUCE_LOG_ASSERTIONS
TEST (FrameworkAssertion, AFailedAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE (jassertfalse, "JUCE Assertion failure");
}
#else
TEST (FrameworkAssertion, AssertionsAreCompiledOutInThisBuild)
{
    jassertfalse; // would fail the test if it were compiled in
    SUCCEED();
}
#endif
