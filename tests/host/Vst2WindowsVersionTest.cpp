// The Windows library's version resource, which Explorer's properties page and hosts' plug-in
// managers show: file version 1.0.0.0, version strings "1.0.0", and the product's names.

#include "Vst2Library.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace
{
    // The measuring call includes the terminator in its count, and the resize drops it again.
    std::wstring widened (const char* utf8)
    {
        const auto length = MultiByteToWideChar (CP_UTF8, 0, utf8, -1, nullptr, 0);
        std::wstring wide (static_cast<size_t> (length), L'\0');
        MultiByteToWideChar (CP_UTF8, 0, utf8, -1, wide.data(), length);
        wide.resize (wide.size() - 1);
        return wide;
    }

    // Same measure, convert and trim steps in the other direction.
    std::string narrowed (const wchar_t* wide)
    {
        const auto length = WideCharToMultiByte (CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        std::string text (static_cast<size_t> (length), '\0');
        WideCharToMultiByte (CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
        text.resize (text.size() - 1);
        return text;
    }
}

TEST (Vst2WindowsVersion, ResourceGivesVersionOneAndTheProductsNames)
{
    // Reads the build's own library path, not the installed copy named by the environment.
    const auto path = widened (STILLWAVE_VST2_PLUGIN_PATH);
    // The size query sets this to zero; nothing else reads it.
    DWORD unused = 0;
    const auto size = GetFileVersionInfoSizeW (path.c_str(), &unused);
    ASSERT_GT (size, 0u) << "The library has no version resource";

    // A buffer of the measured size. The later queries answer pointers into it, so it must outlive
    // them.
    std::vector<char> info (size);
    ASSERT_TRUE (GetFileVersionInfoW (path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root path "\\" answers the fixed-size block with the numeric versions.
    ASSERT_TRUE (VerQueryValueW (info.data(), L"\\", reinterpret_cast<void**> (&fixed), &fixedSize));
    ASSERT_NE (fixed, nullptr);
    // The MS word holds the major version in its high half and the minor in its low: 0x00010000 is
    // 1.0. An LS word of 0 makes the last two parts 0, giving 1.0.0.0.
    EXPECT_EQ (fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ (fixed->dwFileVersionLS, 0u);

    struct Entry
    {
        const wchar_t* name;
        const char* value;
    };

    const Entry entries[] { { L"FileVersion", "1.0.0" },
                            { L"ProductVersion", "1.0.0" },
                            { L"ProductName", "Stillwave" },
                            { L"FileDescription", "Stillwave" },
                            { L"CompanyName", "Orvane Audio" } };

    for (const auto& entry : entries)
    {
        // Each string sits under its language and code-page block, e.g.
        // "\\StringFileInfo\\040904E4\\FileVersion".
        const auto key = std::wstring (L"\\StringFileInfo\\040904E4\\") + entry.name;
        wchar_t* value = nullptr;
        UINT length = 0;
        // The value points into info and ends at its terminator, which narrowed reads up to.
        ASSERT_TRUE (VerQueryValueW (info.data(), key.c_str(), reinterpret_cast<void**> (&value), &length))
            << narrowed (entry.name);
        EXPECT_EQ (narrowed (value), entry.value) << narrowed (entry.name);
    }
}
