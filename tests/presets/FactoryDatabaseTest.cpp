/*
 * Checks the factory preset database embedded in the build. One test reads fields of its raw
 * SQLite header. Another reads its schema and rows through SQL from a temporary copy. A third runs
 * the build's generator on the SQL source twice and requires the embedded bytes both times.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
    using Rows = std::vector<std::vector<std::string>>;

    // Joins `length` bytes from `offset`, most significant first. For example, 0x10 then 0x00 give
    // 4096. The cast through uint8_t stops bytes of 0x80 and above from being sign-extended.
    unsigned bigEndian (const juce::MemoryBlock& bytes, size_t offset, size_t length)
    {
        unsigned value = 0;

        for (size_t i = 0; i < length; ++i)
            value = (value << 8) | static_cast<unsigned> (static_cast<uint8_t> (bytes[offset + i]));

        return value;
    }

    // Runs the build's generator on the SQL source in the repository.
    juce::MemoryBlock regenerate (const juce::File& output)
    {
        // The tool takes the SQL source and the output path as its two arguments.
        juce::ChildProcess tool;
        const juce::StringArray command { STILLWAVE_FACTORYDB_TOOL, STILLWAVE_FACTORY_SQL, output.getFullPathName() };

        // An empty block is returned, so the caller's byte comparisons fail too.
        if (! tool.start (command))
        {
            ADD_FAILURE() << "cannot start " << STILLWAVE_FACTORYDB_TOOL;
            return {};
        }

        // Whatever the tool printed appears in the failure message when its exit code is not 0.
        const auto messages = tool.readAllProcessOutput();
        EXPECT_EQ (tool.getExitCode(), 0u) << messages;
        return readBytes (output);
    }
}

TEST (FactoryDatabase, TheEmbeddedFileIsFourPagesOfAnSqliteDatabase)
{
    const auto bytes = factoryDatabaseBytes();

    // 16384 bytes are four pages of 4096.
    ASSERT_EQ (bytes.getSize(), 16384u);
    EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), 16), std::string ("SQLite format 3\0", 16));
    EXPECT_EQ (bigEndian (bytes, 16, 2), 4096u) << "page size";
    EXPECT_EQ (bigEndian (bytes, 18, 1), 1u) << "written with a rollback journal, not a write-ahead log";
    EXPECT_EQ (bigEndian (bytes, 19, 1), 1u) << "read with a rollback journal, not a write-ahead log";
    EXPECT_EQ (bigEndian (bytes, 28, 4), 4u) << "pages in the file";
    EXPECT_EQ (bigEndian (bytes, 36, 4), 0u) << "free pages";
    EXPECT_EQ (bigEndian (bytes, 56, 4), 1u) << "text encoding UTF-8";
}

TEST (FactoryDatabase, ItHoldsTheSchemaTheFourPresetsAndTheIdCounter)
{
    TemporaryFolder folder;
    const auto file = folder.get().getChildFile ("factory.db");
    // RawDatabase opens a file, so the embedded bytes are written to a temporary one first.
    ASSERT_TRUE (file.replaceWithData (BinaryData::Presets_db, static_cast<size_t> (BinaryData::Presets_dbSize)));
    RawDatabase database (file);

    // The root pages 2, 3 and 4, plus page 1 for this schema table, account for all four pages of
    // the file.
    EXPECT_EQ (database.rows ("SELECT type, name, rootpage, sql FROM sqlite_master"),
               (Rows {
                   { "table", "db_info", "2", "CREATE TABLE db_info(db_version INT NOT NULL)" },
                   { "table", "presets", "3", "CREATE TABLE presets(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, content TEXT NOT NULL, catalog TEXT NOT NULL)" },
                   { "table", "sqlite_sequence", "4", "CREATE TABLE sqlite_sequence(name,seq)" },
               }));

    Rows expectedPresets;

    for (const auto& preset : factoryPresets)
        expectedPresets.push_back ({ std::to_string (preset.id), preset.name, preset.content, factoryCategory });

    EXPECT_EQ (database.rows ("SELECT id, name, content, catalog FROM presets ORDER BY id"), expectedPresets);
    // Grouping by the three types gives a single row only when every stored value in those columns
    // is text.
    EXPECT_EQ (database.rows ("SELECT typeof(name), typeof(content), typeof(catalog) FROM presets GROUP BY 1, 2, 3"),
               (Rows { { "text", "text", "text" } }));
    // A counter at 4 makes the next AUTOINCREMENT id 5, the id the preset tests expect for the
    // first preset added.
    EXPECT_EQ (database.rows ("SELECT name, seq FROM sqlite_sequence"), (Rows { { "presets", "4" } }));
    EXPECT_EQ (database.rows ("SELECT count(*) FROM db_info"), (Rows { { "0" } }));
    EXPECT_EQ (database.rows ("PRAGMA integrity_check"), (Rows { { "ok" } }));
}

TEST (FactoryDatabase, TheSourceRebuildsTheEmbeddedFileByteForByte)
{
    TemporaryFolder folder;

    const auto output = folder.get().getChildFile ("Presets.db");

    const auto first = regenerate (output);
    // The second run must give the same bytes although the file already exists. Afterwards the
    // folder must hold only that file.
    const auto second = regenerate (output); // over the earlier output, as a rebuild does

    EXPECT_EQ (first, factoryDatabaseBytes());
    EXPECT_EQ (second, factoryDatabaseBytes());
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 1) << "the generator leaves nothing else behind";
}
