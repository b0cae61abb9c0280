#pragma once

// For the test programs that load the plug-in's modules (see ModuleAssertions.cpp): where a test
// makes a module's framework assert on purpose, such as a host breaking its promise.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace ModuleAssertions
{
    /** Runs what. In the build that keeps assertions, and where one is expected, a failed
        assertion from the named source of the framework must be reported while it runs; any
        other report fails the test as usual. Elsewhere nothing may be reported. */
    template <typename Function>
    void expectFrameworkAssertion (bool expected, const char* frameworkSource, Function&& what)
    {
        testing::TestPartResultArray reports;

        {
            const testing::ScopedFakeTestPartResultReporter hearing (
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reports);
            what();
        }

        const bool reportExpected = STILLWAVE_ASSERTIONS && expected;
        bool reported = false;

        for (int index = 0; index < reports.size(); ++index)
        {
            const std::string message = reports.GetTestPartResult (index).message();

            if (reportExpected && ! reported && message.find (frameworkSource) != std::string::npos)
                reported = true;
            else
                ADD_FAILURE() << message;
        }

        EXPECT_EQ (reported, reportExpected) << "the framework's assertion in " << frameworkSource;
    }
}
