#include "presets/SqliteConnection.h"

#include "presets/SqliteResultset.h"

#include <sqlite3.h>

#include <iostream>

namespace
{
    // Serialized mode: the engine locks the handle itself on every call.
    constexpr int openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

    // Another host process writing the same file holds its lock for milliseconds; waiting this
    // long turns such a collision into a short pause instead of a lost write.
    constexpr int busyTimeoutMs = 2000;

    int bindValue (sqlite3_stmt* statement, int index, const SqliteValue& value)
    {
        if (const auto* number = std::get_if<int> (&value))
            return sqlite3_bind_int (statement, index, *number);

        const auto& text = std::get<juce::String> (value);
        return sqlite3_bind_text (statement, index, text.toRawUTF8(),
                                  static_cast<int> (text.getNumBytesAsUTF8()), SQLITE_TRANSIENT);
    }
}

SqliteConnection::SqliteConnection() = default;

SqliteConnection::~SqliteConnection()
{
    // Result sets still alive must not reach this connection later; their statements, left
    // open, would also make both the compaction and the close fail.
    {
        const juce::ScopedLock scope (lock);

        for (auto* resultset : liveResultsets)
            resultset->detachFromConnection();

        liveResultsets.clear();
    }

    if (handle == nullptr)
        return;

    const auto vacuumResult = execute ("VACUUM");
    std::cout << vacuumResult.toStdString() << std::endl;

    handle.reset();
}

juce::String SqliteConnection::open (const juce::String& newPath)
{
    if (handle != nullptr)
        handle.reset();

    sqlite3* opened = nullptr;
    const auto result = sqlite3_open_v2 (newPath.toRawUTF8(), &opened, openFlags, nullptr);

    // The engine may hand out a handle even when opening failed; it must be closed all the same.
    SqliteHandles::Database candidate (opened);

    if (result != SQLITE_OK)
        return "Error connecting to " + newPath;

    sqlite3_busy_timeout (candidate.get(), busyTimeoutMs);

    handle = std::move (candidate);
    return {};
}

juce::String SqliteConnection::execute (const juce::String& sql, const SqliteValues& values)
{
    if (handle == nullptr)
        return {};

    SqliteHandles::Statement statement;

    if (auto error = prepare (sql, values, statement); error.isNotEmpty())
        return error;

    // Text holding only white space or comments prepares to no statement at all.
    if (statement == nullptr)
        return {};

    // A statement that does yield rows is run to its end; nobody reads them.
    int result = SQLITE_ROW;

    while (result == SQLITE_ROW)
        result = sqlite3_step (statement.get());

    return result == SQLITE_DONE ? juce::String() : getEngineMessage();
}

std::unique_ptr<SqliteResultset> SqliteConnection::query (const juce::String& sql, const SqliteValues& values)
{
    SqliteHandles::Statement statement;
    juce::String error;

    if (handle != nullptr)
        error = prepare (sql, values, statement);

    return std::make_unique<SqliteResultset> (this, std::move (statement), error);
}

bool SqliteConnection::tableExists (const juce::String& name)
{
    const auto resultset = query ("SELECT name FROM sqlite_master WHERE name = ?", { name });

    return resultset->getErrorMessage().isEmpty()
        && resultset->next()
        && resultset->getColumnText (0) == name;
}

int SqliteConnection::getNumRowsChanged() const noexcept
{
    return handle != nullptr ? sqlite3_changes (handle.get()) : 0;
}

bool SqliteConnection::isOpen() const noexcept
{
    return handle != nullptr;
}

juce::String SqliteConnection::prepare (const juce::String& sql, const SqliteValues& values,
                                        SqliteHandles::Statement& statement) const
{
    sqlite3_stmt* prepared = nullptr;
    const auto result = sqlite3_prepare_v2 (handle.get(), sql.toRawUTF8(), -1, &prepared, nullptr);
    statement.reset (prepared);

    if (result != SQLITE_OK)
        return getEngineMessage();

    if (statement == nullptr)
        return {};

    // A value left out would silently be stored as NULL.
    const auto expected = sqlite3_bind_parameter_count (statement.get());

    if (static_cast<size_t> (expected) != values.size())
    {
        statement.reset();
        return "The statement takes " + juce::String (expected) + " values, "
            + juce::String (static_cast<int> (values.size())) + " were given";
    }

    for (size_t i = 0; i < values.size(); ++i)
    {
        if (bindValue (statement.get(), static_cast<int> (i) + 1, values[i]) != SQLITE_OK)
        {
            statement.reset();
            return getEngineMessage();
        }
    }

    return {};
}

juce::String SqliteConnection::getEngineMessage() const
{
    return juce::String::fromUTF8 (sqlite3_errmsg (handle.get()));
}

void SqliteConnection::registerResultset (SqliteResultset& resultset)
{
    const juce::ScopedLock scope (lock);
    liveResultsets.add (&resultset);
}

void SqliteConnection::forgetResultset (SqliteResultset& resultset)
{
    const juce::ScopedLock scope (lock);
    liveResultsets.removeFirstMatchingValue (&resultset);
}
