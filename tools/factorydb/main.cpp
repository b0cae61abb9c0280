// Builds the factory preset database from its SQL source:
//
//     stillwave-factorydb <script.sql> <output.db>
//
// The script runs through the SQLite library into a fresh file next to the output, which replaces
// the output only once it has been checked. The plug-in writes this file out unchanged on first
// use, so a file of the wrong shape must fail the build rather than reach a user.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

namespace
{
    constexpr std::int64_t expectedPageSize = 4096;
    constexpr std::int64_t expectedPageCount = 4;

    struct DatabaseCloser
    {
        void operator() (sqlite3* database) const noexcept { sqlite3_close (database); }
    };

    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

    bool readWholeFile (const std::filesystem::path& path, std::string& text)
    {
        std::ifstream in (path, std::ios::binary);

        if (! in)
            return false;

        std::ostringstream contents;
        contents << in.rdbuf();
        text = contents.str();
        return true;
    }

    using Statement = std::unique_ptr<sqlite3_stmt, int (*) (sqlite3_stmt*)>;

    // The statement positioned on its first row, or null when there is none.
    Statement firstRow (sqlite3* database, const char* sql)
    {
        sqlite3_stmt* raw = nullptr;
        const auto prepared = sqlite3_prepare_v2 (database, sql, -1, &raw, nullptr);
        Statement statement (raw, sqlite3_finalize);

        if (prepared != SQLITE_OK || sqlite3_step (statement.get()) != SQLITE_ROW)
            statement.reset();

        return statement;
    }

    bool queryText (sqlite3* database, const char* sql, std::string& answer)
    {
        const auto statement = firstRow (database, sql);

        if (statement == nullptr)
            return false;

        const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement.get(), 0));
        answer = text != nullptr ? text : "";
        return true;
    }

    bool queryInteger (sqlite3* database, const char* sql, std::int64_t& answer)
    {
        const auto statement = firstRow (database, sql);

        if (statement == nullptr)
            return false;

        answer = sqlite3_column_int64 (statement.get(), 0);
        return true;
    }

    int fail (const std::string& message)
    {
        std::cerr << "stillwave-factorydb: " << message << std::endl;
        return 1;
    }

    // Runs the script into a new file and checks what came out; answers an error text, or an
    // empty text when the file is ready.
    std::string buildDatabase (const std::string& script, const std::filesystem::path& path)
    {
        sqlite3* raw = nullptr;
        const auto openResult = sqlite3_open_v2 (path.string().c_str(), &raw,
                                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const Database database (raw);

        if (openResult != SQLITE_OK)
            return "cannot create " + path.string() + ": " + sqlite3_errstr (openResult);

        char* error = nullptr;

        if (sqlite3_exec (database.get(), script.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        {
            const std::string message = error != nullptr ? error : "unknown error";
            sqlite3_free (error);
            return "the script failed: " + message;
        }

        std::int64_t pageSize = 0, pageCount = 0;
        std::string encoding, integrity;

        if (! queryInteger (database.get(), "PRAGMA page_size", pageSize)
            || ! queryInteger (database.get(), "PRAGMA page_count", pageCount)
            || ! queryText (database.get(), "PRAGMA encoding", encoding)
            || ! queryText (database.get(), "PRAGMA integrity_check", integrity))
            return std::string ("cannot inspect the result: ") + sqlite3_errmsg (database.get());

        if (pageSize != expectedPageSize || pageCount != expectedPageCount)
            return "expected " + std::to_string (expectedPageCount) + " pages of " + std::to_string (expectedPageSize)
                + " bytes, got " + std::to_string (pageCount) + " of " + std::to_string (pageSize);

        if (encoding != "UTF-8")
            return "expected UTF-8 text, got " + encoding;

        if (integrity != "ok")
            return "integrity check: " + integrity;

        return {};
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
        return fail ("usage: stillwave-factorydb <script.sql> <output.db>");

    const std::filesystem::path scriptPath (argv[1]);
    const std::filesystem::path outputPath (argv[2]);
    auto partialPath = outputPath;
    partialPath += ".partial";

    std::string script;

    if (! readWholeFile (scriptPath, script))
        return fail ("cannot read " + scriptPath.string());

    // Leftovers of an interrupted run would otherwise become part of the new file.
    std::error_code ignored;
    std::filesystem::remove (partialPath, ignored);
    std::filesystem::remove (partialPath.string() + "-journal", ignored);

    if (const auto error = buildDatabase (script, partialPath); ! error.empty())
    {
        std::filesystem::remove (partialPath, ignored);
        return fail (error);
    }

    const auto size = std::filesystem::file_size (partialPath, ignored);

    if (size != static_cast<std::uintmax_t> (expectedPageSize * expectedPageCount))
    {
        std::filesystem::remove (partialPath, ignored);
        return fail ("the file has " + std::to_string (size) + " bytes");
    }

    std::error_code renameError;
    std::filesystem::rename (partialPath, outputPath, renameError);

    if (renameError)
        return fail ("cannot move the result to " + outputPath.string() + ": " + renameError.message());

    return 0;
}
