#pragma once

#include <juce_core/juce_core.h>

#include "presets/SqliteHandles.h"

#include <memory>
#include <variant>
#include <vector>

class SqliteResultset;

/** A value for one "?" placeholder of a statement. Values travel to the engine bound to their
    placeholder, never spliced into the SQL text, so any text (quotes included) is stored and read
    back exactly. */
using SqliteValue = std::variant<int, juce::String>;
using SqliteValues = std::vector<SqliteValue>;

/** One open SQLite database and the statements run on it.

    Every operation prepares, runs and finalises its own statement. Failures come back as the
    engine's error text; an empty text means success. A connection that failed to open stays
    closed: it then runs nothing and reports nothing.

    Destroying an open connection compacts the file (VACUUM) and writes the outcome as one line
    on standard output: an empty line when the compaction worked, else the engine's message.

    In the plug-in every call comes from the message thread; the engine is nevertheless opened in
    its serialized mode, so that a stray call from elsewhere cannot corrupt the handle.
*/
class SqliteConnection
{
public:
    SqliteConnection();
    ~SqliteConnection();

    /** Opens, or creates, the database file at the path; an empty text on success, else
        "Error connecting to " and the path. */
    juce::String open (const juce::String& path);

    /** Runs one statement that produces no rows (CREATE, INSERT, UPDATE, DELETE, VACUUM), with
        one value per placeholder. Answers an empty text when it ran to completion, else the
        engine's message, whether preparing or running failed. Does nothing while closed. */
    juce::String execute (const juce::String& sql, const SqliteValues& values = {});

    /** Prepares one query with one value per placeholder. Never null: a statement that could
        not be prepared gives a result set that is not valid and carries the engine's message. */
    std::unique_ptr<SqliteResultset> query (const juce::String& sql, const SqliteValues& values = {});

    /** Whether the schema holds an object (table, index, view, trigger) of exactly this name. */
    bool tableExists (const juce::String& name);

    /** The number of rows the most recent INSERT, UPDATE or DELETE wrote; 0 while closed. */
    int getNumRowsChanged() const noexcept;

    bool isOpen() const noexcept;

private:
    friend class SqliteResultset;

    juce::String prepare (const juce::String& sql, const SqliteValues& values, SqliteHandles::Statement& statement) const;
    juce::String getEngineMessage() const;

    void registerResultset (SqliteResultset& resultset);
    void forgetResultset (SqliteResultset& resultset);

    // Shared with other threads only through the engine, which locks the handle itself on every
    // call (serialized mode). Set by open() and the destructor alone.
    SqliteHandles::Database handle;

    // Shared with other threads, in the same spirit as the serialized handle: result sets come
    // and go with their statements, and a stray call from elsewhere must not corrupt the list.
    // The lock guards the list of live result sets, and nothing else.
    juce::CriticalSection lock;
    juce::Array<SqliteResultset*> liveResultsets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SqliteConnection)
};
