// What the preset tool bar shows and does, driven through its model without any window: the name
// with its edited mark, previous and next, and deleting the current preset.

#include "ToolBarFixture.h"
#include "controls/presetbar/PresetBrowser.h"

using namespace ToolBarTestSupport;

namespace
{
    class PresetBrowserTest : public ::testing::Test
    {
    protected:
        int currentId() { return store.getCurrentPresetId (processor); }

        TemporaryFolder folder;
        PresetsManager store { folder.get() };
        HushlineAudioProcessor processor;
        PresetBrowser browser { store, processor };
    };
}

TEST_F (PresetBrowserTest, ShowsTheCurrentPresetsNameMarkedOnlyWhenAStoredPresetWasEdited)
{
    EXPECT_EQ (browser.getShownName(), "Default");
    EXPECT_EQ (browser.getShownPresetId(), 0);

    // Preset 99 was never stored; it reads as the default, mark and all.
    struct Case
    {
        int id;
        bool edited;
        const char* shown;
        int shownId;
    };
    const Case cases[] = {
        { 0, false, "Default", 0 },
        { 0, true, "Default", 0 },
        { 3, false, "Electric Bass NR", 3 },
        { 3, true, "Electric Bass NR *", 3 },
        { 1, true, "Crunch Amp NR *", 1 },
        { 99, false, "Default", 0 },
        { 99, true, "Default *", 0 },
    };

    for (const auto& c : cases)
    {
        restorePresetState (processor, c.id, c.edited);
        EXPECT_EQ (browser.getShownName(), c.shown) << c.id << " " << c.edited;
        EXPECT_EQ (browser.getShownPresetId(), c.shownId) << c.id << " " << c.edited;
    }

    // An edit made through a parameter marks the name at once.
    store.loadPreset (processor, 2);
    EXPECT_EQ (browser.getShownName(), "HiGain Amp NR");
    setValue (processor, ParameterIds::threshold, 0.4f);
    EXPECT_EQ (browser.getShownName(), "HiGain Amp NR *");
}

TEST_F (PresetBrowserTest, BrowsingLoadsTheNeighbourAndStopsAtEitherEnd)
{
    // A preset of another category comes after the factory ones; a deleted one is skipped.
    ASSERT_TRUE (store.insertPreset ("Mine", "Own", R"(<Hushline><PARAM id="threshold" value="0.25"/></Hushline>)")); // 5
    ASSERT_TRUE (store.deletePreset (2));

    struct Case
    {
        int startId;
        bool forward;
        bool moved;
        int expectedId;
    };
    const Case cases[] = {
        { 0, true, true, 1 },
        { 0, false, false, 0 },
        { 1, false, false, 1 },
        { 1, true, true, 3 },
        { 3, false, true, 1 },
        { 4, true, true, 5 },
        { 5, false, true, 4 },
        { 5, true, false, 5 },
        { 2, true, true, 1 },
        { 99, true, true, 1 },
        { 99, false, false, 99 },
    };

    for (const auto& c : cases)
    {
        restorePresetState (processor, c.startId, true);
        EXPECT_EQ (browser.browse (c.forward), c.moved) << c.startId << " " << c.forward;
        EXPECT_EQ (currentId(), c.expectedId) << c.startId << " " << c.forward;

        // A load leaves the preset unedited; staying put leaves the state alone.
        EXPECT_EQ (store.isPresetEdited (processor), ! c.moved) << c.startId << " " << c.forward;
    }

    restorePresetState (processor, 4, true);
    ASSERT_TRUE (browser.browse (true));
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::threshold), 0.25f);
    EXPECT_EQ (browser.getShownName(), "Mine");
}

TEST_F (PresetBrowserTest, DeletingClearsTheCurrentPresetOnlyWhenItIsTheOneDeleted)
{
    // The current preset, the preset to delete, whether the row goes, and what is current after.
    struct Case
    {
        int currentId;
        int deletedId;
        bool deleted;
        int currentAfter;
    };
    const Case cases[] = {
        { 3, 3, true, 0 },
        { 2, 4, true, 2 },   // a host loaded another preset while the question was open
        { 1, 3, false, 1 },  // already gone
        { 1, 42, false, 1 }, // never stored
    };

    for (const auto& c : cases)
    {
        restorePresetState (processor, c.currentId, true);
        setValue (processor, ParameterIds::threshold, 0.3f);

        EXPECT_EQ (browser.deleteAndClear (c.deletedId), c.deleted) << c.deletedId;
        EXPECT_EQ (currentId(), c.currentAfter) << c.deletedId;
        EXPECT_EQ (store.getPresetInfo (c.deletedId).id, 0) << c.deletedId;

        // The sound and the edited flag stay as they were.
        EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::threshold), 0.3f) << c.deletedId;
        EXPECT_TRUE (store.isPresetEdited (processor)) << c.deletedId;
    }

    EXPECT_EQ (RawDatabase (folder.databaseFile()).rows ("SELECT id FROM presets").size(), 2u);
}

TEST (PresetBrowserWithoutADatabase, ShowsDefaultAndNeitherBrowsesNorDeletes)
{
    TemporaryFolder folder;
    ASSERT_TRUE (folder.databaseFile().replaceWithText ("not a database"));
    PresetsManager store (folder.get());
    HushlineAudioProcessor processor;
    PresetBrowser browser (store, processor);

    restorePresetState (processor, 2, true);

    EXPECT_EQ (browser.getShownName(), "Default *");
    EXPECT_EQ (browser.getShownPresetId(), 0);
    EXPECT_FALSE (browser.browse (true));
    EXPECT_FALSE (browser.browse (false));
    EXPECT_FALSE (browser.deleteAndClear (2));
    EXPECT_EQ (store.getCurrentPresetId (processor), 2);
}
