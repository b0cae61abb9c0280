/*
 * Releases the engine's database and statement handles when the single-owner pointers let go,
 * discarding the engine's result codes.
 */
#include "presets/SqliteHandles.h"

#include <sqlite3.h>

namespace SqliteHandles
{
    void DatabaseCloser::operator() (sqlite3* database) const noexcept
    {
        sqlite3_close (database);
    }

    void StatementFinalizer::operator() (sqlite3_stmt* statement) const noexcept
    {
        sqlite3_finalize (statement);
    }
}
