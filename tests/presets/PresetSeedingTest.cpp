/*
 * Checks how a PresetsManager comes by its Presets.db file. On a folder without one it writes the
 * embedded factory database byte for byte, creating the folder chain if needed. A file already
 * there is opened as it is and never replaced, and tables it lacks are created empty. A place
 * where no file can go leaves the store closed. Listings of the folder taken before and after show
 * that no temporary or stray file stays behind, and a RawDatabase reads the schema behind the
 * store's back. The last test starts two seeder processes on one folder, then opens a store there
 * to check that both presets ended up in one file.
 */
#include "presets/PresetsManager.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PresetTestSupport;

namespace
{
    using Rows = std::vector<std::vector<std::string>>;

    // Every file and folder under the folder, as paths relative to it.
    std::vector<std::string> namesOfFilesIn (const juce::File& folder)
    {
        juce::StringArray names;

        // The true makes the walk recursive, so a leftover inside a subfolder is listed as well,
        // as a path such as "Presets.db/keep.txt".
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getRelativePathFrom (folder));

        // Sorted case-sensitively so that two listings compare equal whatever order the file
        // system hands the entries out in.
        names.sort (false);
        return toStrings (names);
    }

    // Builds a file with the store's two tables holding one preset under id 9 in catalog "Own", so
    // a replaced or reseeded file would show. ASSERT_EQ in a void helper only returns from the
    // helper, not from the test.
    void makeUsersOwnDatabase (const juce::File& file)
    {
        RawDatabase database (file);
        ASSERT_EQ (database.execute ("CREATE TABLE db_info(db_version INT NOT NULL);"
                                     "CREATE TABLE presets(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                                     "content TEXT NOT NULL, catalog TEXT NOT NULL);"
                                     "INSERT INTO presets(id, name, content, catalog) VALUES (9, 'Mine', '<Hushline/>', 'Own');"),
                   SQLITE_OK);
    }
}

TEST (PresetSeeding, FirstUseWritesTheFactoryFileByteForByteIntoANewFolder)
{
    TemporaryFolder root;
    // Three levels that do not exist yet, so the store has to create the whole chain before it can
    // write the file.
    const auto folder = root.get().getChildFile ("Orvane").getChildFile ("Stillwave").getChildFile ("Presets");

    PresetsManager store (folder);

    // Comparing bytes rather than rows shows that the embedded file is copied as it is, not
    // rebuilt from statements.
    EXPECT_EQ (readBytes (folder.getChildFile ("Presets.db")), factoryDatabaseBytes());
    EXPECT_EQ (namesOfFilesIn (folder), std::vector<std::string> { "Presets.db" }) << "no temporary file is left behind";

    EXPECT_EQ (toStrings (store.getCatalogs()), std::vector<std::string> { factoryCategory });
    std::vector<PresetInfo> expected;

    for (const auto& preset : factoryPresets)
        expected.push_back ({ preset.id, preset.name });

    EXPECT_EQ (toVector (store.getPresetsInCatalog (factoryCategory)), expected);
}

TEST (PresetSeeding, AnExistingFileIsUsedAsItIsAndNeverReplaced)
{
    // One kind of file that is already there before the store opens. catalogs is what getCatalogs
    // must give, writable whether an insert succeeds, and untouchedByOpening whether constructing
    // the store alone keeps the bytes the same.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        std::vector<std::string> catalogs;
        bool writable;
        bool untouchedByOpening;
    };

    // The empty file and the table-less database get their missing tables at opening, so their
    // bytes change. The user's file already has the tables and stays as it was. The non-database
    // cannot be written at all.
    const std::vector<Case> cases {
        { "a zero-length file", [] (const juce::File& f) { f.create(); }, {}, true, false },
        { "a database without tables", [] (const juce::File& f) { RawDatabase (f).execute ("PRAGMA user_version = 3"); }, {}, true, false },
        { "the user's own presets", makeUsersOwnDatabase, { "Own" }, true, true },
        { "a file that is not a database",
          [] (const juce::File& f) { f.replaceWithText (juce::String::repeatedString ("not a database ", 1000)); },
          {},
          false,
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryFolder folder;
        const auto file = folder.databaseFile();
        c.make (file);
        // Taken before the store exists, so it is the reference for both byte comparisons below.
        const auto before = readBytes (file);

        {
            PresetsManager store (folder.get());

            if (c.untouchedByOpening)
            {
                EXPECT_EQ (readBytes (file), before) << "opening alone changes nothing";
            }

            EXPECT_EQ (toStrings (store.getCatalogs()), c.catalogs);
            // Id 1 is the first factory preset; any other name there shows the factory rows were
            // not copied into an existing file.
            EXPECT_NE (store.getPresetInfo (1).name, "Crunch Amp NR") << "the factory presets are not added";
            EXPECT_EQ (store.insertPreset ("New", "Added", "<Hushline/>"), c.writable);
        }

        // Checked after the store is destroyed, so anything made while closing would show here
        // too.
        EXPECT_EQ (namesOfFilesIn (folder.get()), std::vector<std::string> { "Presets.db" });

        if (! c.writable)
        {
            EXPECT_EQ (readBytes (file), before) << "not even the compaction at closing touches it";
        }
    }
}

TEST (PresetSeeding, TablesMissingFromAnExistingFileAreCreatedEmpty)
{
    TemporaryFolder folder;
    // A zero-length file: it exists, so it is used as it is and receives only empty tables.
    folder.databaseFile().create();

    {
        PresetsManager store (folder.get());
        EXPECT_TRUE (store.insertPreset ("First", "Mine", "<Hushline/>"));
        // Id 1 rather than 5, because the new presets table holds no factory rows and
        // AUTOINCREMENT starts counting at 1.
        EXPECT_EQ (toVector (store.getPresetsInCatalog ("Mine")), (std::vector<PresetInfo> { PresetInfo { 1, "First" } }));
    }

    RawDatabase database (folder.databaseFile());
    // The exact schema the store creates. sqlite_sequence is made by the engine for the
    // AUTOINCREMENT table once the first row goes in.
    EXPECT_EQ (database.rows ("SELECT name, sql FROM sqlite_master ORDER BY name"),
               (Rows {
                   { "db_info", "CREATE TABLE db_info(db_version INT NOT NULL)" },
                   { "presets", "CREATE TABLE presets(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, content TEXT NOT NULL, catalog TEXT NOT NULL)" },
                   { "sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)" },
               }));
}

TEST (PresetSeeding, WithoutAPlaceForTheFileTheStoreStaysClosed)
{
    // makePresetFolder puts an obstacle under the root and returns the folder to hand to the
    // store.
    struct Case
    {
        const char* what;
        std::function<juce::File (const juce::File&)> makePresetFolder;
    };

    const std::vector<Case> cases {
        { "a folder named Presets.db in the way",
          [] (const juce::File& root) {
              // Creating the child file also creates the folder Presets.db, so a folder stands
              // where the database file would go, with a file in it.
              root.getChildFile ("Presets.db").getChildFile ("keep.txt").create();
              return root;
          } },
        { "a file where the preset folder should be",
          [] (const juce::File& root) {
              // A plain file stands at the path of the preset folder, so that folder cannot be
              // created.
              root.getChildFile ("Presets").create();
              return root.getChildFile ("Presets");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TemporaryFolder root;
        const auto presetFolder = c.makePresetFolder (root.get());
        const auto entriesBefore = namesOfFilesIn (root.get());

        {
            PresetsManager store (presetFolder);

            EXPECT_TRUE (store.getCatalogs().isEmpty());
            // The same fallback an unknown id gets from an open store.
            EXPECT_EQ (store.getPresetInfo (1), (PresetInfo { 0, "Default" }));
            EXPECT_EQ (store.getPresetContent (1), "");
            EXPECT_FALSE (store.insertPreset ("New", "Added", "<Hushline/>"));
        }

        // The root listing includes the obstacle itself, so moving or replacing it would also fail
        // this check.
        EXPECT_EQ (namesOfFilesIn (root.get()), entriesBefore) << "nothing was moved, replaced or left behind";
    }
}

TEST (PresetSeeding, StoresOnOneFolderShareTheFile)
{
    TemporaryFolder folder;
    PresetsManager first (folder.get());
    // Opened after the first store seeded the folder, so it finds that file and writes none of its
    // own.
    PresetsManager second (folder.get());

    ASSERT_TRUE (first.insertPreset ("From the first", "Shared", "<Hushline/>"));

    // Id 5 follows the four factory presets, and the second store sees the first store's row
    // without reopening.
    EXPECT_EQ (toVector (second.getPresetsInCatalog ("Shared")), (std::vector<PresetInfo> { PresetInfo { 5, "From the first" } }));
    EXPECT_EQ (namesOfFilesIn (folder.get()), std::vector<std::string> { "Presets.db" });
}

// Two hosts (or a host's two sandboxed instances) open the store on an empty folder at the same
// moment: the file that gets the name first is the one both keep, and nothing saved in it is lost
// to the other's seeding, which the seeders below play out in the worst order (see there).
TEST (PresetSeeding, TwoProcessesSeedingAtOnceKeepOneFileWithBothPresets)
{
    TemporaryFolder folder;
    TemporaryFolder signals;
    juce::ChildProcess first, second;

    // Both start before either is waited on, so they seed at the same time. They order themselves
    // through marker files in the signals folder; STILLWAVE_PRESET_SEEDER is the seeder program's
    // path.
    for (auto [process, role] : { std::pair (&first, "first"), std::pair (&second, "second") })
        ASSERT_TRUE (process->start (juce::StringArray { STILLWAVE_PRESET_SEEDER, folder.get().getFullPathName(), role,
                                                         signals.get().getFullPathName() }));

    for (auto* process : { &first, &second })
    {
        // Kept so that it is printed if the exit code is not 0, which the seeder gives when it
        // stored nothing or gave up waiting for the other.
        const auto output = process->readAllProcessOutput();
        // Two minutes, longer than the 60 seconds after which a seeder stops waiting for the
        // other's marker.
        EXPECT_TRUE (process->waitForProcessToFinish (120000));
        EXPECT_EQ (process->getExitCode(), 0u) << output;
    }

    PresetsManager store (folder.get());
    // Exactly four, not eight: one seeding's factory rows were kept and the other's were never
    // added.
    EXPECT_EQ (store.getPresetsInCatalog (factoryCategory).size(), static_cast<int> (factoryPresets.size()));
    // Id 6 shows the second process inserted into the very file that already held the first one's
    // preset.
    std::vector<PresetInfo> expected { { 5, "From the first" }, { 6, "From the second" } };
    EXPECT_EQ (toVector (store.getPresetsInCatalog ("Seeded")), expected);
    EXPECT_EQ (namesOfFilesIn (folder.get()), std::vector<std::string> { "Presets.db" });
}
