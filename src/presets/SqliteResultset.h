#pragma once

#include <juce_core/juce_core.h>

#include "presets/SqliteHandles.h"

class SqliteConnection;

/** A forward-only cursor over the rows of one query, made by SqliteConnection::query.

    Call isValid, then next until it answers false, reading the columns after each true. A result
    set belongs to the one caller that ran the query and should be deleted before its connection;
    one still alive when its connection goes is emptied, so it can neither keep the file open nor
    reach the connection afterwards.
*/
class SqliteResultset
{
public:
    /** Takes the prepared statement (null when preparing failed) and the engine's message, and
        enters the connection's list of live result sets. */
    SqliteResultset (SqliteConnection* connection, SqliteHandles::Statement statement, const juce::String& errorMessage);
    virtual ~SqliteResultset();

    /** Moves to the next row; false at the end or on a failure, with the engine's message kept.
        Once it has answered false it stays false: the engine would otherwise start the query over. */
    bool next();

    /** The column of the current row as text; empty for SQL NULL or when there is no row. */
    juce::String getColumnText (int column) const;

    /** The column of the current row as a signed 32-bit integer; 0 when there is no row. */
    int getColumnInt (int column) const;

    /** True while a statement is held. */
    bool isValid() const noexcept;

    /** Empty, or the engine's message from preparing or from the step that ended the rows. */
    juce::String getErrorMessage() const;

private:
    friend class SqliteConnection;

    // Called by a connection that is going away while this result set still lives.
    void detachFromConnection() noexcept;

    SqliteConnection* connection;
    SqliteHandles::Statement statement;
    juce::String errorMessage;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SqliteResultset)
};
