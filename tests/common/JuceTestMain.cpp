// Test entry point for everything that uses the framework: the message manager and the GUI
// support must exist for parameter state, timers and component rendering.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#if JUCE_LINUX
 #include "common/WindowManagerAtomNames.h"

 #include <dlfcn.h>

namespace
{
    /** Tests run under a bare virtual display with no window manager, and the framework then
        hands the server property requests naming atoms that only a window manager creates, which
        kills the process as soon as a test puts a window (a menu, a dialog) on the screen. This
        creates those atoms first and keeps the connection open for the run, so the server keeps
        them; the connection closes when the object goes. */
    class WindowManagerAtoms
    {
    public:
        WindowManagerAtoms()
        {
            using OpenDisplay = void* (*)(const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);

            library = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

            if (library == nullptr)
                return;

            auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (library, "XOpenDisplay"));
            auto internAtom = reinterpret_cast<InternAtom> (::dlsym (library, "XInternAtom"));

            if (openDisplay == nullptr || internAtom == nullptr)
                return;

            display = openDisplay (nullptr);

            if (display != nullptr)
                for (const auto* name : windowManagerAtomNames)
                    internAtom (display, name, 0);
        }

        ~WindowManagerAtoms()
        {
            using CloseDisplay = int (*) (void*);

            // The library stays loaded: the framework uses it too, and leak reports about
            // its caches need its symbols.
            if (display != nullptr)
                if (auto closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (library, "XCloseDisplay")))
                    closeDisplay (display);
        }

    private:
        void* library = nullptr;
        void* display = nullptr;
    };
}
#endif

namespace
{
    /** The framework reports a failed assertion through the logger (when assertions are kept, as
        in the address-sanitizer build); each one fails the test that was running, and one outside
        any test fails the run. */
    class AssertionsFailTests : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());

            if (! message.startsWith ("JUCE Assertion failure"))
                return;

            if (testing::UnitTest::GetInstance()->current_test_info() != nullptr)
                ADD_FAILURE() << message;
            else
                failedOutsideTests = true;
        }

        std::atomic<bool> failedOutsideTests { false };
    };
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

#if JUCE_LINUX
    const WindowManagerAtoms windowManagerAtoms;
#endif

    // Every editor opens the process-wide preset store. Tests must never reach the user's real
    // presets, so the whole run gets a folder of its own, removed at the end.
    const auto presetFolder = juce::File::createTempFile ("_stillwave_test_presets");
    presetFolder.createDirectory();
#if JUCE_WINDOWS
    _wputenv_s (L"STILLWAVE_PRESETS_DIR", presetFolder.getFullPathName().toWideCharPointer());
#else
    ::setenv ("STILLWAVE_PRESETS_DIR", presetFolder.getFullPathName().toRawUTF8(), 1);
#endif

    AssertionsFailTests assertions;
    juce::Logger::setCurrentLogger (&assertions);
    int result = 0;

    {
        // Its shutdown deletes the store, which compacts the file one last time.
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    juce::Logger::setCurrentLogger (nullptr);
    presetFolder.deleteRecursively();

    if (assertions.failedOutsideTests)
    {
        std::fprintf (stderr, "A framework assertion failed outside the tests.\n");
        return 1;
    }

    return result;
}
