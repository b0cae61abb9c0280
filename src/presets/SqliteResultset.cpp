#include "presets/SqliteResultset.h"

#include "presets/SqliteConnection.h"
#include "state/Utf8Text.h"

#include <sqlite3.h>

SqliteResultset::SqliteResultset (SqliteConnection* owner, SqliteHandles::Statement preparedStatement,
                                  const juce::String& preparationError)
    : connection (owner),
      statement (std::move (preparedStatement)),
      errorMessage (preparationError)
{
    if (connection != nullptr)
        connection->registerResultset (*this);
}

SqliteResultset::~SqliteResultset()
{
    // Finalised before leaving the list, so the connection never closes under a live statement.
    statement.reset();

    if (connection != nullptr)
        connection->forgetResultset (*this);
}

bool SqliteResultset::next()
{
    if (statement == nullptr || finished)
        return false;

    const auto result = sqlite3_step (statement.get());

    if (result == SQLITE_ROW)
        return true;

    // The normal end leaves a message too ("no more rows available").
    errorMessage = juce::String::fromUTF8 (sqlite3_errmsg (sqlite3_db_handle (statement.get())));
    finished = true;
    return false;
}

juce::String SqliteResultset::getColumnText (int column) const
{
    if (statement == nullptr)
        return {};

    // The text first, then its length: asking for the length first may convert the value twice.
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement.get(), column));

    if (text == nullptr)
        return {};

    // Another program may have written anything into the file.
    return Utf8Text::fromUntrustedBytes (text, static_cast<size_t> (sqlite3_column_bytes (statement.get(), column)));
}

int SqliteResultset::getColumnInt (int column) const
{
    return statement != nullptr ? sqlite3_column_int (statement.get(), column) : 0;
}

bool SqliteResultset::isValid() const noexcept
{
    return statement != nullptr;
}

juce::String SqliteResultset::getErrorMessage() const
{
    return errorMessage;
}

void SqliteResultset::detachFromConnection() noexcept
{
    statement.reset();
    connection = nullptr;
}
