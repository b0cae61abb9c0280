// Built into the plug-in modules (Stillwave.so, the VST3 and the LV2 library) of the build that
// keeps assertions alone. Each module keeps its own hidden copy of the framework, whose failed
// assertions would reach no logger of the test program that loaded it and only be printed; the
// module's copy gets this logger, which still prints each message and also hands an assertion to
// the loading program when that program offers to hear of it: the test programs export
// stillwave_module_assertion_failed (tests/common/ModuleAssertions.cpp), which fails the test
// that is running. A host that offers nothing sees only the printed message.

#include <juce_core/juce_core.h>

#include <dlfcn.h>

#include <iostream>

namespace
{
    class ModuleAssertionReporter final : public juce::Logger
    {
    public:
        ModuleAssertionReporter()
        {
            if (juce::Logger::getCurrentLogger() == nullptr)
                juce::Logger::setCurrentLogger (this);
        }

        ~ModuleAssertionReporter() override
        {
            if (juce::Logger::getCurrentLogger() == this)
                juce::Logger::setCurrentLogger (nullptr);
        }

        ModuleAssertionReporter (const ModuleAssertionReporter&) = delete;
        ModuleAssertionReporter& operator= (const ModuleAssertionReporter&) = delete;

    private:
        using Report = void (*) (const char* message);

        // On whichever thread asserted, the audio thread included: this build is for tests.
        void logMessage (const juce::String& message) override
        {
            std::cerr << message << std::endl;

            if (! message.startsWith ("JUCE Assertion failure"))
                return;

            // Looked up each time: a loading program may offer it after the module has loaded.
            if (auto report = reinterpret_cast<Report> (::dlsym (RTLD_DEFAULT, "stillwave_module_assertion_failed")))
                report (message.toRawUTF8());
        }
    };

    // Set up as the module loads, before a host can call anything in it.
    const ModuleAssertionReporter reporter;
}

/** Fails an assertion in the module's copy of the framework, so that a test can see where the
    report goes. Only this build's modules have it. */
extern "C" __attribute__ ((visibility ("default"))) void stillwave_fail_an_assertion_for_tests()
{
    jassertfalse;
}
