/*
 * Checks SqliteConnection and SqliteResultset on their own. Every call answers with an error text,
 * and an empty one means success. A failed open leaves a connection on which every call does
 * nothing and reports nothing. Destroying a connection compacts the file and writes the result
 * message and a newline to standard output, which outputOfDestroying captures. Result sets come
 * from query as separate objects; one that outlives its connection is emptied.
 */
#include "presets/SqliteConnection.h"
#include "presets/SqliteResultset.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace PresetTestSupport;

namespace
{
    // note may be NULL, while label may not, which the failure cases rely on.
    const juce::String createTable = "CREATE TABLE items(id INTEGER PRIMARY KEY, label TEXT NOT NULL, note TEXT)";

    // Opens a new database file in the folder, with one table of items.
    std::unique_ptr<SqliteConnection> openWithTable (const TemporaryFolder& folder)
    {
        auto connection = std::make_unique<SqliteConnection>();
        EXPECT_EQ (connection->open (folder.get().getChildFile ("test.db").getFullPathName()), "");
        EXPECT_EQ (connection->execute (createTable), "");
        return connection;
    }

    // What destroying the connection writes on standard output.
    std::string outputOfDestroying (std::unique_ptr<SqliteConnection> connection)
    {
        // gtest's internal capture, which gathers everything written to standard output until
        // GetCapturedStdout.
        testing::internal::CaptureStdout();
        connection.reset();
        return testing::internal::GetCapturedStdout();
    }
}

TEST (SqliteConnection, OpeningCreatesTheFileAtThePathAndWritesThere)
{
    TemporaryFolder folder;
    const auto file = folder.get().getChildFile ("new.db");
    SqliteConnection connection;

    EXPECT_FALSE (connection.isOpen());
    EXPECT_EQ (connection.open (file.getFullPathName()), "");
    EXPECT_TRUE (connection.isOpen());
    EXPECT_TRUE (file.existsAsFile());

    ASSERT_EQ (connection.execute (createTable), "");
    EXPECT_EQ (RawDatabase (file).rows ("SELECT name FROM sqlite_master"), (std::vector<std::vector<std::string>> { { "items" } }));
}

TEST (SqliteConnection, AFailedOpenLeavesAClosedConnectionThatDoesNothingAndSaysNothing)
{
    TemporaryFolder folder;
    // The folder "missing" does not exist, so the engine cannot create the file there.
    const auto path = folder.get().getChildFile ("missing").getChildFile ("x.db").getFullPathName();
    auto connection = std::make_unique<SqliteConnection>();

    // The error names the path that could not be opened.
    EXPECT_EQ (connection->open (path), "Error connecting to " + path);
    EXPECT_FALSE (connection->isOpen());

    // An empty answer here does not mean the statement ran: a closed connection reports no error
    // at all.
    EXPECT_EQ (connection->execute (createTable), "");
    EXPECT_FALSE (connection->tableExists ("items"));
    EXPECT_EQ (connection->getNumRowsChanged(), 0);

    const auto rows = connection->query ("SELECT 1");
    EXPECT_FALSE (rows->isValid());
    EXPECT_EQ (rows->getErrorMessage(), "");
    EXPECT_FALSE (rows->next());

    EXPECT_EQ (outputOfDestroying (std::move (connection)), "");
    // A failed open leaves no file behind.
    EXPECT_FALSE (juce::File (path).exists());
}

TEST (SqliteConnection, ClosingCompactsTheFileAndWritesOneLine)
{
    TemporaryFolder folder;
    auto connection = openWithTable (folder);

    // Rows written and removed again leave free pages that the compaction gives back.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (connection->execute ("INSERT INTO items(label) VALUES (?)", { juce::String::repeatedString ("x", 500) }), "");

    // The 200 rows of 500 bytes each are gone, but their pages still belong to the file until it
    // is compacted.
    ASSERT_EQ (connection->execute ("DELETE FROM items"), "");
    const auto file = folder.get().getChildFile ("test.db");
    const auto sizeBefore = file.getSize();

    // Only a newline: compaction succeeded with an empty message, and the file is smaller
    // afterwards.
    EXPECT_EQ (outputOfDestroying (std::move (connection)), "\n");
    EXPECT_LT (file.getSize(), sizeBefore);
}

TEST (SqliteConnection, TableExistsMatchesExactNamesOfAnySchemaObject)
{
    TemporaryFolder folder;
    SqliteConnection connection;
    ASSERT_EQ (connection.open (folder.get().getChildFile ("test.db").getFullPathName()), "");

    EXPECT_FALSE (connection.tableExists ("presets"));

    ASSERT_EQ (connection.execute ("CREATE TABLE presets(id INTEGER)"), "");
    ASSERT_EQ (connection.execute ("CREATE INDEX presets_by_id ON presets(id)"), "");

    EXPECT_TRUE (connection.tableExists ("presets"));
    // Names match case-sensitively and exactly, so a trailing space finds nothing.
    EXPECT_FALSE (connection.tableExists ("Presets"));
    EXPECT_FALSE (connection.tableExists ("presets "));
    // An index is found too, not just a table.
    EXPECT_TRUE (connection.tableExists ("presets_by_id"));
    // Text shaped like SQL matches no object rather than changing the query.
    EXPECT_FALSE (connection.tableExists ("x' OR '1'='1"));
}

TEST (SqliteConnection, ExecuteReportsFailuresOfPreparingAndOfRunning)
{
    // messagePart only has to appear somewhere in the message; "" is contained in any text, so it
    // checks nothing.
    struct Case
    {
        const char* what;
        juce::String sql;
        SqliteValues values;
        bool fails;
        const char* messagePart;
    };

    // The taken-key case depends on the valid insert before it having stored id 1, so the order of
    // the cases matters.
    const std::vector<Case> cases {
        { "a valid insert", "INSERT INTO items(id, label) VALUES (?, ?)", { 1, "one" }, false, "" },
        { "a missing table", "INSERT INTO missing(label) VALUES ('x')", {}, true, "no such table: missing" },
        { "bad syntax", "INSERT INTO items label VALUES", {}, true, "syntax error" },
        { "a NOT NULL column left empty", "INSERT INTO items(id) VALUES (?)", { 2 }, true, "NOT NULL constraint failed" },
        { "a taken primary key", "INSERT INTO items(id, label) VALUES (?, ?)", { 1, "again" }, true, "UNIQUE constraint failed" },
        { "a value too few", "INSERT INTO items(id, label) VALUES (?, ?)", { 3 }, true, "takes 2 values" },
        { "a value too many", "INSERT INTO items(label) VALUES (?)", { "a", "b" }, true, "takes 1 values" },
    };

    TemporaryFolder folder;
    auto connection = openWithTable (folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case runs on the same connection and table, one after the other.
        const auto result = connection->execute (c.sql, c.values);

        EXPECT_EQ (result.isNotEmpty(), c.fails) << result;
        EXPECT_TRUE (result.contains (c.messagePart)) << result;
    }

    // Only the valid insert left a row.
    const auto rows = connection->query ("SELECT id, label FROM items");
    ASSERT_TRUE (rows->next());
    EXPECT_EQ (rows->getColumnInt (0), 1);
    EXPECT_EQ (rows->getColumnText (1), "one");
    EXPECT_FALSE (rows->next());
}

TEST (SqliteConnection, BoundTextIsStoredAndReadBackExactly)
{
    // Inserted in this order, so the UTF-8 text gets id 7 and the empty text id 9.
    const std::vector<juce::String> texts {
        "it's",
        "'",
        "''",
        "x'); DROP TABLE items; --",
        "\"double\" and `back` quotes",
        "back\\slash, 100% and ?",
        juce::CharPointer_UTF8 ("Gr\xc3\xb6\xc3\x9f"
                                "e \xe2\x98\x83 \xf0\x9f\x8e\xb8"),
        "line one\nline two\ttab",
        "",
    };

    TemporaryFolder folder;
    auto connection = openWithTable (folder);

    for (const auto& text : texts)
        ASSERT_EQ (connection->execute ("INSERT INTO items(label, note) VALUES (?, ?)", { text, text }), "") << text;

    EXPECT_TRUE (connection->tableExists ("items"));

    for (const auto& text : texts)
    {
        // Every text is distinct, so each lookup by its own bound value must find exactly one row.
        const auto rows = connection->query ("SELECT label, note FROM items WHERE label = ?", { text });
        ASSERT_TRUE (rows->next()) << text;
        EXPECT_EQ (rows->getColumnText (0), text);
        EXPECT_EQ (rows->getColumnText (1), text);
        EXPECT_FALSE (rows->next());
    }

    // The engine holds the UTF-8 bytes, so other programs read the same text.
    RawDatabase other (folder.get().getChildFile ("test.db"));
    // Id 7 is the UTF-8 entry; another connection sees the same bytes.
    EXPECT_EQ (other.rows ("SELECT label FROM items WHERE id = 7"),
               (std::vector<std::vector<std::string>> { { "Gr\xc3\xb6\xc3\x9f"
                                                          "e \xe2\x98\x83 \xf0\x9f\x8e\xb8" } }));
}

TEST (SqliteConnection, AQueryThatCannotBePreparedGivesAnInvalidResultSetWithTheMessage)
{
    TemporaryFolder folder;
    auto connection = openWithTable (folder);

    const auto rows = connection->query ("SELECT label FROM missing");

    EXPECT_FALSE (rows->isValid());
    EXPECT_EQ (rows->getErrorMessage(), "no such table: missing");
    EXPECT_FALSE (rows->next());
    // A result set that failed to prepare answers column reads with "" and 0.
    EXPECT_EQ (rows->getColumnText (0), "");
    EXPECT_EQ (rows->getColumnInt (0), 0);
}

TEST (SqliteConnection, ResultSetsDeliverRowsInOrderAndThenStayAtTheEnd)
{
    TemporaryFolder folder;
    auto connection = openWithTable (folder);

    {
        const auto empty = connection->query ("SELECT id FROM items");
        EXPECT_TRUE (empty->isValid());
        EXPECT_EQ (empty->getErrorMessage(), "");
        // An empty result set reports no rows at once.
        EXPECT_FALSE (empty->next());
        // After next returns false the message is no longer empty, though nothing failed.
        EXPECT_NE (empty->getErrorMessage(), "");
    }

    // Inserted as 7 then -3, but read back in key order, so -3 comes first.
    ASSERT_EQ (connection->execute ("INSERT INTO items(id, label, note) VALUES (7, 'seven', NULL), (-3, 'minus three', 'n')"), "");

    const auto rows = connection->query ("SELECT id, label, note FROM items");
    ASSERT_TRUE (rows->next());
    EXPECT_EQ (rows->getColumnInt (0), -3);
    EXPECT_EQ (rows->getColumnText (1), "minus three");
    EXPECT_EQ (rows->getColumnText (2), "n");
    ASSERT_TRUE (rows->next());
    EXPECT_EQ (rows->getColumnInt (0), 7);
    // A NULL note reads back as an empty text.
    EXPECT_EQ (rows->getColumnText (2), "");
    EXPECT_FALSE (rows->next());

    // The engine would start the query over if stepped again.
    EXPECT_FALSE (rows->next());
    // Repeated steps past the end keep returning false.
    EXPECT_FALSE (rows->next());
}

TEST (SqliteConnection, ResultSetsLiveIndependentlyAndOneOutlivingItsConnectionIsEmptied)
{
    TemporaryFolder folder;
    auto connection = openWithTable (folder);
    ASSERT_EQ (connection->execute ("INSERT INTO items(id, label) VALUES (1, 'a'), (2, 'b')"), "");

    auto first = connection->query ("SELECT id FROM items");
    auto second = connection->query ("SELECT id FROM items");
    auto third = connection->query ("SELECT label FROM items");

    ASSERT_TRUE (first->next());
    ASSERT_TRUE (second->next());
    // Dropping one result set leaves the others on the same connection working.
    second.reset();

    ASSERT_TRUE (third->next());
    EXPECT_EQ (third->getColumnText (0), "a");
    ASSERT_TRUE (first->next());
    EXPECT_EQ (first->getColumnInt (0), 2);
    first.reset();

    // Its statement would otherwise block the compaction and keep the file open.
    EXPECT_EQ (outputOfDestroying (std::move (connection)), "\n");
    // Once its connection is gone, the remaining result set is invalid and yields no rows.
    EXPECT_FALSE (third->isValid());
    EXPECT_FALSE (third->next());
    // Destroying a result set after its connection must not touch the closed connection.
    third.reset();
}

TEST (SqliteConnection, AFileThatIsNotADatabaseOpensButRunsNothing)
{
    TemporaryFolder folder;
    const auto file = folder.get().getChildFile ("notes.db");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("These are not presets.\n", 200)));
    const auto before = readBytes (file);

    auto connection = std::make_unique<SqliteConnection>();
    // Opening succeeds because the engine only reads the file when the first statement runs.
    EXPECT_EQ (connection->open (file.getFullPathName()), "");
    EXPECT_EQ (connection->execute (createTable), "file is not a database");
    EXPECT_FALSE (connection->tableExists ("items"));
    EXPECT_EQ (connection->query ("SELECT 1 FROM items")->getErrorMessage(), "file is not a database");

    // The compaction at closing fails on the same error, and its message is what gets printed.
    EXPECT_EQ (outputOfDestroying (std::move (connection)), "file is not a database\n");
    // No statement, compaction included, changed a byte of the file.
    EXPECT_EQ (readBytes (file), before);
}
