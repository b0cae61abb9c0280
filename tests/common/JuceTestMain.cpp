// Test entry point for everything that uses the framework: the message manager and the GUI
// support must exist for parameter state, timers and component rendering.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Every editor opens the process-wide preset store. Tests must never reach the user's real
    // presets, so the whole run gets a folder of its own, removed at the end.
    const auto presetFolder = juce::File::createTempFile ("_stillwave_test_presets");
    presetFolder.createDirectory();
   #if JUCE_WINDOWS
    _wputenv_s (L"STILLWAVE_PRESETS_DIR", presetFolder.getFullPathName().toWideCharPointer());
   #else
    ::setenv ("STILLWAVE_PRESETS_DIR", presetFolder.getFullPathName().toRawUTF8(), 1);
   #endif

    int result = 0;

    {
        // Its shutdown deletes the store, which compacts the file one last time.
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    presetFolder.deleteRecursively();
    return result;
}
