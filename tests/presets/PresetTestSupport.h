/*
 * Helpers shared by the preset tests. They provide a temporary folder that deletes itself, the
 * factory presets as users already have them, and the embedded factory file to compare bytes
 * against. A RawDatabase opens a second connection that bypasses the store, and converters turn
 * JUCE containers into standard ones that gtest can compare and print.
 */
#pragma once

#include <juce_core/juce_core.h>

#include "presets/PresetInfo.h"

#include <BinaryData.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// gtest calls this to print a PresetInfo in a failed expectation, as { 1, "Crunch Amp NR" }.
inline void PrintTo (const PresetInfo& preset, std::ostream* out)
{
    *out << "{ " << preset.id << ", \"" << preset.name << "\" }";
}

namespace PresetTestSupport
{
    /** A fresh folder under the system's temporary directory, removed with everything in it. */
    class TemporaryFolder
    {
    public:
        // createTempFile gives a unique path that does not exist yet; the constructor then makes a
        // folder there.
        TemporaryFolder() : folder (juce::File::createTempFile ("_stillwave_presets"))
        {
            folder.createDirectory();
        }

        // Takes everything inside with it, including database files the tests made.
        ~TemporaryFolder() { folder.deleteRecursively(); }

        const juce::File& get() const noexcept { return folder; }
        // Only the path; the file is not created here.
        juce::File databaseFile() const { return folder.getChildFile ("Presets.db"); }

    private:
        juce::File folder;

        JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
    };

    struct FactoryPreset
    {
        int id;
        const char* name;
        const char* content;
    };

    // Written out by hand: these are the texts users already have in their files.
    inline const std::vector<FactoryPreset> factoryPresets {
        { 1, "Crunch Amp NR",
          R"(<Hushline><PARAM id="threshold" value="0.08799999952316284180"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)" },
        { 2, "HiGain Amp NR",
          R"(<Hushline><PARAM id="threshold" value="0.13600000739097595215"/><PARAM id="is_on" value="0.00000000000000000000"/></Hushline>)" },
        { 3, "Electric Bass NR",
          R"(<Hushline><PARAM id="threshold" value="0.17599999904632568359"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)" },
        { 4, "Acoustic Guitar NR",
          R"(<Hushline><PARAM id="threshold" value="0.12399999797344207764"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)" },
    };

    // The catalog every factory preset is stored under.
    inline constexpr const char* factoryCategory = "NR";

    inline juce::MemoryBlock factoryDatabaseBytes()
    {
        // The database embedded in the binary, which a store writes into a folder that has no file
        // yet.
        return { BinaryData::Presets_db, static_cast<size_t> (BinaryData::Presets_dbSize) };
    }

    inline juce::MemoryBlock readBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        // A missing or unreadable file leaves the block empty.
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** A second, independent connection to a database file, straight through the engine, as
        another program (or another host process) would have it. */
    class RawDatabase
    {
    public:
        // With SQLITE_OPEN_CREATE, a missing file is created, which the tests use to make their
        // own databases.
        explicit RawDatabase (const juce::File& file)
        {
            sqlite3* opened = nullptr;
            const auto result = sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &opened,
                                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            // Kept even when opening failed, because the engine can hand back a handle then that
            // still has to be closed.
            database.reset (opened);
            EXPECT_EQ (result, SQLITE_OK) << file.getFullPathName();
        }

        /** Runs statements that give no rows; answers the engine's result code. */
        int execute (const std::string& sql)
        {
            // Every statement in the text runs in turn, stopping at the first failure; the
            // engine's error message is dropped.
            return sqlite3_exec (database.get(), sql.c_str(), nullptr, nullptr, nullptr);
        }

        /** Every row of a query, each column as text ("NULL" for SQL NULL). */
        std::vector<std::vector<std::string>> rows (const std::string& sql)
        {
            std::vector<std::vector<std::string>> result;
            sqlite3_stmt* raw = nullptr;

            if (sqlite3_prepare_v2 (database.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            {
                ADD_FAILURE() << sqlite3_errmsg (database.get()) << " in " << sql;
                return result;
            }

            // Finalizes the statement on every way out of the function.
            const std::unique_ptr<sqlite3_stmt, int (*) (sqlite3_stmt*)> statement (raw, sqlite3_finalize);

            while (sqlite3_step (statement.get()) == SQLITE_ROW)
            {
                std::vector<std::string> row;

                for (int column = 0; column < sqlite3_column_count (statement.get()); ++column)
                {
                    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement.get(), column));
                    // The byte count keeps the text exactly as stored, while SQL NULL becomes the
                    // text "NULL".
                    row.emplace_back (text != nullptr ? std::string (text, static_cast<size_t> (sqlite3_column_bytes (statement.get(), column)))
                                                      : std::string ("NULL"));
                }

                result.push_back (std::move (row));
            }

            return result;
        }

    private:
        // The deleter only runs on a handle that is not null, so a connection that never opened
        // closes nothing.
        std::unique_ptr<sqlite3, int (*) (sqlite3*)> database { nullptr, sqlite3_close };
    };

    inline std::vector<PresetInfo> toVector (const juce::Array<PresetInfo>& presets)
    {
        return { presets.begin(), presets.end() };
    }

    inline std::vector<std::string> toStrings (const juce::StringArray& strings)
    {
        std::vector<std::string> result;

        for (const auto& s : strings)
            result.push_back (s.toStdString());

        return result;
    }
}
