#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

/** Single owners for the engine's two kinds of handle, so that every path out of a function
    releases what it opened. */
namespace SqliteHandles
{
    struct DatabaseCloser
    {
        /** Closes the handle; a refusal (statements still open) leaves it to the engine. */
        void operator() (sqlite3* database) const noexcept;
    };

    struct StatementFinalizer
    {
        void operator() (sqlite3_stmt* statement) const noexcept;
    };

    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
}
