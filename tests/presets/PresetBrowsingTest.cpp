/*
 * Tests PresetsManager::getAdjacentPresetId, which answers the preset before or after a given id
 * in browsing order, or -1 at either end with no wrapping. The order groups presets by category in
 * order of first use, then by id within each. Ids that name no preset start from before the first.
 * A store whose database cannot be opened answers -1 to every step.
 */
#include "presets/PresetsManager.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
    // One browsing step from `from` in the direction `forward`, with the id expected back.
    struct Step
    {
        int from;
        bool forward;
        int expected;
    };

    // Each step is checked on its own, so one wrong answer does not hide the rest. The message
    // names the direction and the start.
    void expectSteps (PresetsManager& store, const std::vector<Step>& steps)
    {
        for (const auto& step : steps)
            EXPECT_EQ (store.getAdjacentPresetId (step.from, step.forward), step.expected)
                << (step.forward ? "next" : "previous") << " from " << step.from;
    }
}

TEST (PresetBrowsing, TheFactorySetIsWalkedInIdOrderWithoutWrappingAround)
{
    TemporaryFolder folder;
    PresetsManager store (folder.get());

    expectSteps (store, {
                            { 1, true, 2 },
                            { 2, true, 3 },
                            { 3, true, 4 },
                            { 4, true, -1 },
                            { 4, false, 3 },
                            { 3, false, 2 },
                            { 2, false, 1 },
                            { 1, false, -1 },
                            // No preset current: next starts at the first, previous finds nothing.
                            { 0, true, 1 },
                            { 0, false, -1 },
                            // A current id that names no stored preset counts as standing before the first.
                            { 99, true, 1 },
                            { 99, false, -1 },
                            { -1, true, 1 },
                        });
}

TEST (PresetBrowsing, CategoriesComeInOrderOfFirstUseThenIdsWithinEach)
{
    TemporaryFolder folder;
    PresetsManager store (folder.get());
    // Factory presets share one category, so 6 sorts right after 4 and ahead of 5 in the newer
    // "Bass".
    ASSERT_TRUE (store.insertPreset ("Fifth", "Bass", "<Hushline/>")); // 5, a new category
    ASSERT_TRUE (store.insertPreset ("Sixth", "NR", "<Hushline/>"));   // 6, back in "NR"

    // The order is 1, 2, 3, 4, 6, 5.
    expectSteps (store, {
                            { 4, true, 6 },
                            { 6, true, 5 },
                            { 5, true, -1 },
                            { 5, false, 6 },
                            { 6, false, 4 },
                            { 1, false, -1 },
                            { 0, true, 1 },
                        });

    // Removing a preset closes the gap it leaves.
    ASSERT_TRUE (store.deletePreset (6));
    // With 6 gone, 4 and 5 are neighbours, and 6 now names no preset, so next from it starts at 1.
    expectSteps (store, { { 4, true, 5 }, { 5, false, 4 }, { 6, true, 1 } });
}

TEST (PresetBrowsing, AStoreWithoutADatabaseHasNothingToBrowse)
{
    TemporaryFolder folder;
    ASSERT_TRUE (folder.databaseFile().replaceWithText ("not a database"));
    PresetsManager store (folder.get());

    // Every step answers -1, even next from no preset, which would give 1 in a working store.
    expectSteps (store, { { 0, true, -1 }, { 1, true, -1 }, { 2, false, -1 } });
}
