/*
 * Tests how PresetsManager keeps a processor's current preset and edited mark, and how
 * PresetBrowser names them. Each test uses a fixture with a store in a fresh temporary folder, a
 * HushlineAudioProcessor and a browser over both. A Snapshot gathers the current id, the edited
 * mark and two parameter values, so one comparison checks them all. The factory presets 1 to 4
 * carry thresholds 0.088, 0.136, 0.176 and 0.124. Preset 2 alone has is_on 0. The tests cover
 * loading, saving, saving as, host state, browsing, unusable content, deletion and a store without
 * a database.
 */
#include "controls/presetbar/PresetBrowser.h"
#include "presets/PresetsManager.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "PresetTestSupport.h"
#include "common/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

using namespace ProcessorTestSupport;

namespace
{
    // What the user sees of a processor's preset state.
    struct Snapshot
    {
        // 0 when no preset is current.
        int currentId;
        bool edited;
        float threshold;
        // Read as a parameter value: 1.0 for on, 0.0 for off.
        float isOn;

        // Floats are compared exactly. The values read back are the very ones set or stored, such
        // as 0.176f.
        bool operator== (const Snapshot& other) const
        {
            return currentId == other.currentId && edited == other.edited
                && threshold == other.threshold && isOn == other.isOn;
        }
    };

    // gtest finds this through argument-dependent lookup and uses it to print both sides when a
    // comparison of Snapshots fails.
    void PrintTo (const Snapshot& s, std::ostream* out)
    {
        *out << "{ current " << s.currentId << (s.edited ? ", edited" : ", not edited")
             << ", threshold " << s.threshold << ", is_on " << s.isOn << " }";
    }

    // A processor whose state holds no XML, as a foreign or broken one might give.
    class ProcessorWithoutXmlState : public juce::AudioProcessor
    {
    public:
        // Every override does nothing except getStateInformation.
        const juce::String getName() const override { return "No XML"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        // Overriding one processBlock hides the other overload, so the using line brings the base
        // class's double version back.
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        // Eleven bytes of plain text, not XML in the form the AudioProcessor binary helpers write,
        // so no XML can be read back from this state.
        void getStateInformation (juce::MemoryBlock& destination) override { destination.replaceAll ("plain bytes", 11); }
        void setStateInformation (const void*, int) override {}
    };

    // Members are built in declaration order. The folder exists before the store opens it, and the
    // browser comes last because it refers to both the store and the processor.
    class CurrentPreset : public testing::Test
    {
    protected:
        Snapshot snapshot()
        {
            return { store.getCurrentPresetId (processor), store.isPresetEdited (processor),
                     value (processor, ParameterIds::threshold), value (processor, ParameterIds::isOn) };
        }

        // The name the tool bar shows.
        juce::String shownName() { return browser.getShownName(); }

        TemporaryFolder folder;
        PresetsManager store { folder.get() };
        HushlineAudioProcessor processor;
        PresetBrowser browser { store, processor };
    };

    // The exact text a save writes for threshold 0.3 and is_on on. 0.3f, held as a float, prints
    // to twenty decimals as shown. The text holds parameters only.
    const juce::String thresholdThreeTenths =
        R"(<Hushline><PARAM id="threshold" value="0.30000001192092895508"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)";
}

// The defaults are threshold 0.5 and is_on on. An edit without a preset sets the edited mark, but
// the name gets no " *".
TEST_F (CurrentPreset, ANewInstanceHasNoCurrentPresetAndShowsDefault)
{
    EXPECT_EQ (snapshot(), (Snapshot { 0, false, 0.5f, 1.0f }));
    EXPECT_EQ (shownName(), "Default");

    // Changed without a preset: still "Default", without a mark.
    setValue (processor, ParameterIds::threshold, 0.3f);
    EXPECT_EQ (snapshot(), (Snapshot { 0, true, 0.3f, 1.0f }));
    EXPECT_EQ (shownName(), "Default");
}

// Each factory id loads its stored values and leaves the preset unedited.
TEST_F (CurrentPreset, LoadingPutsTheStoredValuesInAndMakesThePresetCurrentAndUnedited)
{
    const std::vector<Snapshot> expected {
        { 1, false, 0.088f, 1.0f },
        { 2, false, 0.136f, 0.0f },
        { 3, false, 0.176f, 1.0f },
        { 4, false, 0.124f, 1.0f },
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.currentId);
        store.loadPreset (processor, e.currentId);
        EXPECT_EQ (snapshot(), e);
    }

    store.loadPreset (processor, 3);
    EXPECT_EQ (shownName(), "Electric Bass NR");

    // Any edit after a load adds " *" to the shown name.
    setValue (processor, ParameterIds::threshold, 0.3f);
    EXPECT_EQ (snapshot(), (Snapshot { 3, true, 0.3f, 1.0f }));
    EXPECT_EQ (shownName(), "Electric Bass NR *");
}

// 0.176 is already preset 3's stored threshold. The load clears the mark even though no value
// changes.
TEST_F (CurrentPreset, LoadingValuesEqualToThePresentOnesStillClearsTheEditedMark)
{
    setValue (processor, ParameterIds::threshold, 0.176f);
    ASSERT_TRUE (store.isPresetEdited (processor));

    store.loadPreset (processor, 3);

    EXPECT_EQ (snapshot(), (Snapshot { 3, false, 0.176f, 1.0f }));
}

// The save replaces preset 3's text but keeps the edited mark and the star.
TEST_F (CurrentPreset, SavingOverwritesTheCurrentPresetAndKeepsTheEditedMark)
{
    store.loadPreset (processor, 3);
    setValue (processor, ParameterIds::threshold, 0.3f);

    EXPECT_TRUE (store.savePreset (processor));

    EXPECT_EQ (store.getPresetContent (3), thresholdThreeTenths);
    EXPECT_EQ (snapshot(), (Snapshot { 3, true, 0.3f, 1.0f }));
    EXPECT_EQ (shownName(), "Electric Bass NR *");

    // Ids 1 to 4 sit at factoryPresets[0] to [3], hence untouched - 1.
    for (const int untouched : { 1, 2, 4 })
        EXPECT_EQ (store.getPresetContent (untouched).toStdString(), factoryPresets[static_cast<size_t> (untouched - 1)].content);
}

// Without a current preset the save fails, every factory text stays, and no row appears under id
// 0.
TEST_F (CurrentPreset, SavingWithoutACurrentPresetStoresNothing)
{
    setValue (processor, ParameterIds::threshold, 0.3f);

    EXPECT_FALSE (store.savePreset (processor));

    for (const auto& preset : factoryPresets)
        EXPECT_EQ (store.getPresetContent (preset.id).toStdString(), preset.content);

    EXPECT_EQ (store.getPresetInfo (0).id, 0);
}

// The factory database's id counter stands at 4, so the new preset gets 5. Preset 3 stays current,
// edited and unchanged in the store.
TEST_F (CurrentPreset, SavingAsAddsAPresetAndLeavesTheCurrentOneAlone)
{
    store.loadPreset (processor, 3);
    setValue (processor, ParameterIds::threshold, 0.3f);

    EXPECT_TRUE (store.savePresetAs ("Three Tenths", "Mine", processor));

    EXPECT_EQ (toVector (store.getPresetsInCatalog ("Mine")), (std::vector<PresetInfo> { PresetInfo { 5, "Three Tenths" } }));
    EXPECT_EQ (store.getPresetContent (5), thresholdThreeTenths);
    EXPECT_EQ (store.getPresetContent (3).toStdString(), factoryPresets[2].content);
    EXPECT_EQ (snapshot(), (Snapshot { 3, true, 0.3f, 1.0f }));

    store.loadPreset (processor, 1);
    store.loadPreset (processor, 5);
    EXPECT_EQ (snapshot(), (Snapshot { 5, false, 0.3f, 1.0f }));
    EXPECT_EQ (shownName(), "Three Tenths");
}

// Each preset is copied into "Copies" and then saved over itself. Both texts must equal the
// factory text byte for byte. getLast() is taken as the copy just made.
TEST_F (CurrentPreset, SavingAFactoryPresetAgainGivesItsStoredTextExactly)
{
    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        store.loadPreset (processor, preset.id);
        ASSERT_TRUE (store.savePresetAs (preset.name, "Copies", processor));
        ASSERT_TRUE (store.savePreset (processor));

        const auto copies = store.getPresetsInCatalog ("Copies");
        EXPECT_EQ (store.getPresetContent (copies.getLast().id).toStdString(), preset.content);
        EXPECT_EQ (store.getPresetContent (preset.id).toStdString(), preset.content);
    }
}

// Preset 2 has is_on off, so turning it on marks the preset edited. The bookkeeping goes into the
// host state only, with the values "2" and "1".
TEST_F (CurrentPreset, StoredContentsNeverCarryTheBookkeepingWhileTheHostStateDoes)
{
    store.loadPreset (processor, 2);
    setValue (processor, ParameterIds::isOn, 1.0f);
    ASSERT_TRUE (store.savePreset (processor));
    ASSERT_TRUE (store.savePresetAs ("Copy", "Mine", processor));

    for (const int id : { 2, 5 })
    {
        const auto content = store.getPresetContent (id);
        EXPECT_FALSE (content.contains ("currentPreset")) << content;
        EXPECT_FALSE (content.contains ("isEdited")) << content;
    }

    juce::MemoryBlock hostState;
    processor.getStateInformation (hostState);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("currentPreset"), "2");
    EXPECT_EQ (xml->getStringAttribute ("isEdited"), "1");
}

// A fresh processor given the host state gets back preset 2, its mark and its values, including
// is_on 0.
TEST_F (CurrentPreset, AHostRestoreBringsBackTheCurrentPresetAndItsMark)
{
    store.loadPreset (processor, 2);
    setValue (processor, ParameterIds::threshold, 0.7f);
    juce::MemoryBlock hostState;
    processor.getStateInformation (hostState);

    HushlineAudioProcessor reopened;
    reopened.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));

    EXPECT_EQ (store.getCurrentPresetId (reopened), 2);
    EXPECT_TRUE (store.isPresetEdited (reopened));
    EXPECT_EQ (PresetBrowser (store, reopened).getShownName(), "HiGain Amp NR *");
    EXPECT_EQ (value (reopened, ParameterIds::threshold), 0.7f);
    EXPECT_EQ (value (reopened, ParameterIds::isOn), 0.0f);
}

// Previous from no preset and previous from the first change nothing. Next from the last keeps the
// edited state. Previous from there loads preset 3 over the edit.
TEST_F (CurrentPreset, NextAndPreviousAsTheToolBarRunsThem)
{
    browser.browse (false);
    EXPECT_EQ (snapshot().currentId, 0) << "previous from no preset";
    browser.browse (true);
    EXPECT_EQ (snapshot(), (Snapshot { 1, false, 0.088f, 1.0f }));
    browser.browse (false);
    EXPECT_EQ (snapshot().currentId, 1) << "previous from the first";

    store.loadPreset (processor, 4);
    setValue (processor, ParameterIds::threshold, 0.3f);
    browser.browse (true);
    EXPECT_EQ (snapshot(), (Snapshot { 4, true, 0.3f, 1.0f })) << "next from the last";
    browser.browse (false);
    EXPECT_EQ (snapshot(), (Snapshot { 3, false, 0.176f, 1.0f })) << "an edited state is replaced without a question";
}

TEST_F (CurrentPreset, LoadingSomethingUnusableLeavesTheProcessorAsItWas)
{
    // The ids 5 to 8 follow the factory counter. 8 is deleted at once, and 42 and 0 never name a
    // row.
    ASSERT_TRUE (store.insertPreset ("Foreign", "Odd", R"(<Other><PARAM id="threshold" value="0.9"/></Other>)")); // 5
    ASSERT_TRUE (store.insertPreset ("Garbled", "Odd", "<Hushline><PARAM id="));                                  // 6
    ASSERT_TRUE (store.insertPreset ("Empty", "Odd", ""));                                                        // 7
    ASSERT_TRUE (store.insertPreset ("Gone", "Odd", "<Hushline/>"));                                              // 8
    ASSERT_TRUE (store.deletePreset (8));

    store.loadPreset (processor, 2);
    setValue (processor, ParameterIds::threshold, 0.3f);
    const auto before = snapshot();

    // Each load hits a foreign root, truncated XML, empty text or a missing row. Every one must
    // leave the edited preset 2 state exactly as it was.
    for (const int id : { 5, 6, 7, 8, 42, 0 })
    {
        SCOPED_TRACE (id);
        store.loadPreset (processor, id);
        EXPECT_EQ (snapshot(), before);
    }
}

// The processor keeps id 3 and its values, while the name falls back to "Default". getPresetInfo
// answers id 0 for a missing row. Next from 3 then starts at the first preset.
TEST_F (CurrentPreset, DeletingTheCurrentPresetLeavesItsNumberNamingNothing)
{
    store.loadPreset (processor, 3);

    ASSERT_TRUE (store.deletePreset (3));

    EXPECT_EQ (snapshot(), (Snapshot { 3, false, 0.176f, 1.0f }));
    EXPECT_EQ (shownName(), "Default");
    EXPECT_FALSE (store.savePreset (processor)) << "the row is not brought back";
    EXPECT_EQ (store.getPresetInfo (3).id, 0);
    EXPECT_EQ (store.getAdjacentPresetId (3, true), 1);
}

// Both questions answer as if no preset were current, neither save stores a row, and the "Mine"
// catalog stays empty.
TEST_F (CurrentPreset, AProcessorStateWithoutXmlCountsAsNoPresetAndIsNotStored)
{
    ProcessorWithoutXmlState stranger;

    EXPECT_EQ (store.getCurrentPresetId (stranger), 0);
    EXPECT_FALSE (store.isPresetEdited (stranger));
    EXPECT_FALSE (store.savePresetAs ("Nothing", "Mine", stranger));
    EXPECT_FALSE (store.savePreset (stranger));
    EXPECT_TRUE (store.getPresetsInCatalog ("Mine").isEmpty());
}

TEST (CurrentPresetWithoutADatabase, SavesReportFailureAndLoadsChangeNothing)
{
    TemporaryFolder folder;
    // The file is plain text, so the store cannot open it as a database.
    ASSERT_TRUE (folder.databaseFile().replaceWithText ("not a database"));
    PresetsManager store (folder.get());
    HushlineAudioProcessor processor;

    // A host project made while preset 2 was current.
    HushlineAudioProcessor earlier;
    // A second store in another folder loads preset 2 into `earlier`. Its host state then carries
    // current id 2 over to `processor`.
    TemporaryFolder otherFolder;
    PresetsManager (otherFolder.get()).loadPreset (earlier, 2);
    juce::MemoryBlock hostState;
    earlier.getStateInformation (hostState);
    processor.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));

    // The id comes from the processor's state, while lookups in the broken store fall back to { 0,
    // "Default" }.
    EXPECT_EQ (store.getCurrentPresetId (processor), 2);
    EXPECT_EQ (store.getPresetInfo (2), (PresetInfo { 0, "Default" }));
    EXPECT_FALSE (store.savePreset (processor));
    EXPECT_FALSE (store.savePresetAs ("New", "Mine", processor));

    // The failed load leaves the current id and preset 2's threshold 0.136 as they were.
    store.loadPreset (processor, 1);
    EXPECT_EQ (store.getCurrentPresetId (processor), 2);
    EXPECT_EQ (value (processor, ParameterIds::threshold), 0.136f);
}
