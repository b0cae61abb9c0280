// Each plug-in module keeps its own hidden copy of the framework. In the build that keeps
// assertions, a failed assertion in that copy fails the test that loaded the module all the same,
// as one in the test program's own copy does. A deliberate assertion, which only that build's
// modules carry, shows it for each module.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ostream>
#include <string>

namespace
{
    struct Module
    {
        const char* name;
        const char* library;
    };

    void PrintTo (const Module& module, std::ostream* stream)
    {
        *stream << module.name;
    }

    const Module modules[] { { "VST2", STILLWAVE_VST2_LIBRARY_PATH },
                             { "VST3", STILLWAVE_VST3_LIBRARY_PATH },
                             { "LV2", STILLWAVE_LV2_LIBRARY_PATH } };

    using FailAnAssertion = void (*)();

    // Where the expectation of a failure can reach it, which a local cannot.
    FailAnAssertion failAnAssertion = nullptr;

    std::string moduleName (const testing::TestParamInfo<Module>& module)
    {
        return module.param.name;
    }
}

class ModuleAssertion : public testing::TestWithParam<Module>
{
};

TEST_P (ModuleAssertion, AFailedAssertionInsideTheModuleFailsTheTest)
{
    // Stays loaded: the module's framework may keep threads of its own.
    auto* library = ::dlopen (GetParam().library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << ::dlerror();
    failAnAssertion = reinterpret_cast<FailAnAssertion> (::dlsym (library, "stillwave_fail_an_assertion_for_tests"));

#if STILLWAVE_ASSERTIONS
    ASSERT_NE (failAnAssertion, nullptr);
    EXPECT_NONFATAL_FAILURE (failAnAssertion(), "JUCE Assertion failure");
#else
    EXPECT_EQ (failAnAssertion, nullptr) << "only the build that keeps assertions carries the deliberate one";
#endif
}

INSTANTIATE_TEST_SUITE_P (Modules, ModuleAssertion, testing::ValuesIn (modules), moduleName);
