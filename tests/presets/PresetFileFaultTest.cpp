// Faults around the preset file that no user chose: a host process killed in the middle of
// saving, and a folder that cannot be written at all.

#include "PresetTestSupport.h"
#include "presets/PresetsManager.h"
#include "processor/HushlineAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    /** Starts the writer, lets it store at least `minimumSaves` presets, then kills it
        without warning; answers the number of saves it acknowledged. */
    int runWriterAndKill (const juce::File& folder, int minimumSaves)
    {
        juce::ChildProcess writer;
        EXPECT_TRUE (writer.start (juce::StringArray { STILLWAVE_PRESET_WRITER, folder.getFullPathName() }, juce::ChildProcess::wantStdOut));

        juce::String output;
        char buffer[4096];

        while (output.length() < 100000 && output.retainCharacters ("\n").length() < minimumSaves)
        {
            const int read = writer.readProcessOutput (buffer, sizeof (buffer));

            if (read <= 0)
                break;

            output += juce::String::fromUTF8 (buffer, read);
        }

        writer.kill();
        writer.waitForProcessToFinish (10000);

        juce::StringArray lines;
        lines.addLines (output);
        lines.removeEmptyStrings();

        // A last line cut short was not acknowledged whole.
        if (! output.endsWithChar ('\n') && ! lines.isEmpty())
            lines.remove (lines.size() - 1);

        return lines.size();
    }
}

TEST (PresetFileFault, AKilledWriterLosesNothingThatWasSavedBefore)
{
    PresetTestSupport::TemporaryFolder folder;

    {
        PresetsManager store (folder.get());
        ASSERT_TRUE (store.insertPreset ("Mine", "Keep", "<Hushline/>"));
    }

    int acknowledged = 0;

    for (int round = 0; round < 5; ++round)
        acknowledged += runWriterAndKill (folder.get(), 5 + 7 * round);

    PresetTestSupport::RawDatabase database (folder.databaseFile());
    EXPECT_EQ (database.rows ("PRAGMA integrity_check"), (std::vector<std::vector<std::string>> { { "ok" } }));

    PresetsManager store (folder.get());
    EXPECT_EQ (store.getPresetsInCatalog ("NR").size(), 4);
    EXPECT_EQ (store.getPresetsInCatalog ("Keep").size(), 1);
    EXPECT_GE (store.getPresetsInCatalog ("Session").size(), acknowledged);
    EXPECT_GT (acknowledged, 0);

    // And the store still takes new presets after all that.
    EXPECT_TRUE (store.insertPreset ("After", "Keep", "<Hushline/>"));
}

TEST (PresetFileFault, AFolderThatCannotBeWrittenGivesAStoreThatSaysSo)
{
    // Not even the superuser can create anything here, unlike a folder without write permission.
    const juce::File unwritable ("/proc/self/stillwave-presets");
    PresetsManager store (unwritable);
    HushlineAudioProcessor processor;

    EXPECT_FALSE (store.savePresetAs ("Lost", "Nowhere", processor));
    EXPECT_TRUE (store.getCatalogs().isEmpty());
    EXPECT_EQ (store.getAdjacentPresetId (0, true), -1);

    store.loadPreset (processor, 1);
    EXPECT_EQ (store.getCurrentPresetId (processor), 0);
    EXPECT_FALSE (unwritable.exists());
}
