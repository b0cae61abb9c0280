/*
 * Checks reading and writing on a store freshly seeded with the four factory presets, one
 * temporary folder per test. It covers reading by id and the fallback for ids without a row, id
 * allocation, deleting and updating, the order and exact matching of catalogs, and the storage of
 * quotes and non-ASCII text. The fixture declares the folder before the store. The folder is
 * therefore made before the store opens it, and it is removed only after the store has been
 * destroyed.
 */
#include "presets/PresetsManager.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
    class PresetStorage : public testing::Test
    {
    protected:
        // Ids in the order getPresetsInCatalog returns them, which the tests below expect to be
        // ascending.
        std::vector<int> idsIn (const juce::String& category)
        {
            std::vector<int> ids;

            for (const auto& preset : store.getPresetsInCatalog (category))
                ids.push_back (preset.id);

            return ids;
        }

        std::vector<PresetInfo> presetsIn (const juce::String& category)
        {
            return toVector (store.getPresetsInCatalog (category));
        }

        TemporaryFolder folder;
        PresetsManager store { folder.get() };
    };
}

TEST_F (PresetStorage, TheFactoryPresetsAreListedWithTheirExactContents)
{
    EXPECT_EQ (toStrings (store.getCatalogs()), std::vector<std::string> { factoryCategory });

    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (store.getPresetInfo (preset.id), (PresetInfo { preset.id, preset.name }));
        EXPECT_EQ (store.getPresetContent (preset.id).toStdString(), preset.content);
    }
}

TEST_F (PresetStorage, AnIdWithoutARowGivesDefaultAndAnEmptyContent)
{
    // Zero, a negative id, 5 (the next id to be given out, not used yet) and a large one all fall
    // back the same way.
    for (const int id : { 0, -1, 5, 1000000 })
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (store.getPresetInfo (id), (PresetInfo { 0, "Default" }));
        EXPECT_EQ (store.getPresetContent (id), "");
    }
}

TEST_F (PresetStorage, NewPresetsGetIdsThatAreNeverGivenOutAgain)
{
    ASSERT_TRUE (store.insertPreset ("Fifth", "Mine", "<Hushline/>"));
    EXPECT_EQ (presetsIn ("Mine"), (std::vector<PresetInfo> { PresetInfo { 5, "Fifth" } }));

    EXPECT_TRUE (store.deletePreset (5));
    // A delete reports false when no row was removed, so repeating it is harmless.
    EXPECT_FALSE (store.deletePreset (5)) << "a second delete finds no row";
    EXPECT_EQ (store.getPresetInfo (5), (PresetInfo { 0, "Default" }));

    // This gets id 6, not the freed 5.
    ASSERT_TRUE (store.insertPreset ("Sixth", "Mine", "<Hushline/>"));

    // Removed by another program this time.
    RawDatabase other (folder.databaseFile());
    // Removed outside the store, so only the engine's own record of the highest id given out is
    // left to prevent reuse.
    ASSERT_EQ (other.execute ("DELETE FROM presets WHERE id = 6"), SQLITE_OK);

    ASSERT_TRUE (store.insertPreset ("Seventh", "Mine", "<Hushline/>"));
    // 7, not 6: even with the highest row gone, AUTOINCREMENT does not hand its id out again.
    EXPECT_EQ (idsIn ("Mine"), (std::vector<int> { 7 }));
}

TEST_F (PresetStorage, DeletingRemovesExactlyOneRowFactoryPresetsIncluded)
{
    // Factory presets have no protection; any row can be deleted.
    EXPECT_TRUE (store.deletePreset (2));

    EXPECT_EQ (idsIn (factoryCategory), (std::vector<int> { 1, 3, 4 }));
    // Id 0 and an id without a row both report false and change nothing.
    EXPECT_FALSE (store.deletePreset (0));
    EXPECT_FALSE (store.deletePreset (42));
    EXPECT_EQ (idsIn (factoryCategory), (std::vector<int> { 1, 3, 4 }));
}

TEST_F (PresetStorage, UpdatingReplacesOneContentAndReportsAMissingRow)
{
    EXPECT_TRUE (store.updatePresetContent (3, "<Hushline new=\"1\"/>"));
    EXPECT_EQ (store.getPresetContent (3), "<Hushline new=\"1\"/>");
    EXPECT_EQ (store.getPresetInfo (3), (PresetInfo { 3, "Electric Bass NR" }));
    // factoryPresets[3] is the preset with id 4, left as it was by the update of id 3.
    EXPECT_EQ (store.getPresetContent (4).toStdString(), factoryPresets[3].content);

    // Updating a missing row reports false, as deleting one does.
    EXPECT_FALSE (store.updatePresetContent (0, "<Hushline/>"));
    EXPECT_FALSE (store.updatePresetContent (42, "<Hushline/>"));
    EXPECT_EQ (store.getPresetInfo (42).id, 0) << "an update never creates a row";
}

TEST_F (PresetStorage, CategoriesComeInOrderOfFirstUseAndMatchExactly)
{
    // Ids 5 to 9 follow the four factory presets; the trailing numbers note them.
    ASSERT_TRUE (store.insertPreset ("a", "AAA", "<Hushline/>")); // 5
    ASSERT_TRUE (store.insertPreset ("b", "nr", "<Hushline/>"));  // 6
    ASSERT_TRUE (store.insertPreset ("c", "NR", "<Hushline/>"));  // 7
    ASSERT_TRUE (store.insertPreset ("d", "NR ", "<Hushline/>")); // 8
    ASSERT_TRUE (store.insertPreset ("e", "AAA", "<Hushline/>")); // 9

    // In order of first use: "NR" from the factory rows 1 to 4, then "AAA" (5), "nr" (6) and "NR "
    // (8). Id 7 adds no new catalog, and case and a trailing space make distinct catalogs.
    EXPECT_EQ (toStrings (store.getCatalogs()), (std::vector<std::string> { "NR", "AAA", "nr", "NR " }));

    // Id 7 joins the factory presets because its catalog matches "NR" exactly.
    EXPECT_EQ (idsIn ("NR"), (std::vector<int> { 1, 2, 3, 4, 7 }));
    EXPECT_EQ (idsIn ("AAA"), (std::vector<int> { 5, 9 }));
    EXPECT_EQ (idsIn ("nr"), (std::vector<int> { 6 }));
    EXPECT_EQ (idsIn ("NR "), (std::vector<int> { 8 }));
    EXPECT_TRUE (idsIn ("Nothing").empty());
    EXPECT_TRUE (idsIn ("").empty());
}

TEST_F (PresetStorage, QuotesAndOtherCharactersAreStoredAndReadBackExactly)
{
    struct Case
    {
        juce::String name, category, content;
    };

    // Apostrophes, text shaped like SQL, non-ASCII UTF-8 (including a four-byte character) and the
    // characters %, _ and ? must all come back unchanged.
    const std::vector<Case> cases {
        { "Joe's Crunch", "Rock 'n' Roll", R"(<Hushline><PARAM id="threshold" value="0.25"/></Hushline>)" },
        { "'", "'", "'" },
        { "x'); DELETE FROM presets; --", "'; DROP TABLE presets; --", "<Hushline note='single'/>" },
        { juce::CharPointer_UTF8 ("Gr\xc3\xb6\xc3\x9f"
                                  "er Hall"),
          juce::CharPointer_UTF8 ("B\xc3\xa4sse \xf0\x9f\x8e\xb8"), "\"\\%_?" },
    };

    // The first new preset gets id 5, after the factory presets; each case takes the next one.
    int id = 5;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (store.insertPreset (c.name, c.category, c.content));

        EXPECT_TRUE (store.getCatalogs().contains (c.category));
        EXPECT_EQ (presetsIn (c.category), (std::vector<PresetInfo> { PresetInfo { id, c.name } }));
        EXPECT_EQ (store.getPresetInfo (id), (PresetInfo { id, c.name }));
        EXPECT_EQ (store.getPresetContent (id), c.content);
        ++id;
    }

    // If a name or catalog had run as SQL, the factory rows would be gone or the table dropped.
    EXPECT_EQ (idsIn (factoryCategory), (std::vector<int> { 1, 2, 3, 4 })) << "nothing ran as SQL";

    RawDatabase other (folder.databaseFile());
    // Read over another connection: the apostrophes are stored single, as given, not doubled.
    EXPECT_EQ (other.rows ("SELECT name, catalog FROM presets WHERE id = 5"),
               (std::vector<std::vector<std::string>> { { "Joe's Crunch", "Rock 'n' Roll" } }));
}
