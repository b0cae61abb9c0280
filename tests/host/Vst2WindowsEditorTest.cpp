// The editor as a Windows host shows it, run under Wine on a virtual display: opened inside a window
// of the host's at its fixed size, really drawn (the window's pixels are read back through GDI and
// saved as pictures to look at), following the host's parameter changes, and, being the first
// preset control of the process, seeding the preset store in the Documents folder that the
// Windows shell names.
//
// The test host here is plain Win32, without the framework, as a host is.

#include "Vst2Effect.h"
#include "Vst2Library.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    namespace fs = std::filesystem;

    constexpr int editorWidth = 400;
    constexpr int editorHeight = 474;
    constexpr int onOffIndex = 1;

    /** What a window shows, read back as 32-bit pixels, top row first. */
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;

        std::uint32_t at (int x, int y) const { return pixels[static_cast<size_t> (y * width + x)] & 0xffffffu; }
        int red (int x, int y) const { return static_cast<int> ((at (x, y) >> 16) & 0xffu); }
        int green (int x, int y) const { return static_cast<int> ((at (x, y) >> 8) & 0xffu); }
        int blue (int x, int y) const { return static_cast<int> (at (x, y) & 0xffu); }
        bool isBlack (int x, int y) const { return at (x, y) == 0; }

        bool lampLooksLit() const
        {
            // Below the lens centre, where the lit lens is saturated red and the dark one smoky grey.
            return red (198, 78) > 150 && red (198, 78) > 2 * green (198, 78);
        }

        bool save (const fs::path& path) const
        {
            // Opaque BGRA, as the window was drawn.
            std::vector<std::uint32_t> opaque (pixels);
            for (auto& pixel : opaque)
                pixel |= 0xff000000u;

            png_image image {};
            image.version = PNG_IMAGE_VERSION;
            image.width = static_cast<png_uint_32> (width);
            image.height = static_cast<png_uint_32> (height);
            image.format = PNG_FORMAT_BGRA;
            return png_image_write_to_file (&image, path.string().c_str(), 0, opaque.data(), 0, nullptr) != 0;
        }
    };

    Picture capture (HWND window)
    {
        RECT client {};
        GetClientRect (window, &client);

        Picture picture;
        picture.width = client.right - client.left;
        picture.height = client.bottom - client.top;
        picture.pixels.resize (static_cast<size_t> (picture.width * picture.height));

        HDC windowDc = GetDC (window);
        HDC memoryDc = CreateCompatibleDC (windowDc);
        HBITMAP bitmap = CreateCompatibleBitmap (windowDc, picture.width, picture.height);
        const auto previous = SelectObject (memoryDc, bitmap);
        BitBlt (memoryDc, 0, 0, picture.width, picture.height, windowDc, 0, 0, SRCCOPY);
        SelectObject (memoryDc, previous);

        BITMAPINFO format {};
        format.bmiHeader.biSize = sizeof (format.bmiHeader);
        format.bmiHeader.biWidth = picture.width;
        format.bmiHeader.biHeight = -picture.height;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        GetDIBits (memoryDc, bitmap, 0, static_cast<UINT> (picture.height), picture.pixels.data(), &format, DIB_RGB_COLORS);

        DeleteObject (bitmap);
        DeleteDC (memoryDc);
        ReleaseDC (window, windowDc);
        return picture;
    }

    /** Runs the host's message loop until the condition holds or the time is up; answers the
        condition. The plug-in's timers, repaints and parameter notices all arrive through it. */
    bool pumpMessagesUntil (const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds (30))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;

        for (;;)
        {
            MSG message;
            while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageW (&message);
            }

            if (condition())
                return true;

            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            // Wakes at the next message, or soon enough to look at the window again.
            MsgWaitForMultipleObjects (0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }

    /** The window a host gives the plug-in to open its editor in. */
    class HostWindow
    {
    public:
        HostWindow()
        {
            WNDCLASSW windowClass {};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW (nullptr);
            windowClass.lpszClassName = className;
            windowClass.hbrBackground = static_cast<HBRUSH> (GetStockObject (WHITE_BRUSH));
            RegisterClassW (&windowClass);

            RECT frame { 0, 0, editorWidth, editorHeight };
            AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
            window = CreateWindowExW (0, className, L"Stillwave test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      0, 0, frame.right - frame.left, frame.bottom - frame.top,
                                      nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
        }

        ~HostWindow()
        {
            if (window != nullptr)
                DestroyWindow (window);

            UnregisterClassW (className, GetModuleHandleW (nullptr));
        }

        HostWindow (const HostWindow&) = delete;
        HostWindow& operator= (const HostWindow&) = delete;

        HWND get() const { return window; }

    private:
        static constexpr const wchar_t* className = L"StillwaveTestHostWindow";
        HWND window = nullptr;
    };

    fs::path documentsFolder()
    {
        wchar_t path[MAX_PATH] {};

        if (! SHGetSpecialFolderPathW (nullptr, path, CSIDL_PERSONAL, FALSE))
            return {};

        return path;
    }

    /** The Documents folder belongs to the tests only inside the Wine prefix that
        scripts/wine-run.sh made for them; anywhere else it is a person's, and stays untouched. */
    bool documentsBelongToTheTestPrefix (const fs::path& documents)
    {
        // Wine's own path conversions, present only under Wine; both answer heap memory.
        using UnixFileName = char*(CDECL*)(const wchar_t*);
        using DosFileName = wchar_t*(CDECL*)(const char*);
        const auto kernel = GetModuleHandleW (L"kernel32.dll");
        const auto unixFileName = reinterpret_cast<UnixFileName> (
            reinterpret_cast<void*> (GetProcAddress (kernel, "wine_get_unix_file_name")));
        const auto dosFileName = reinterpret_cast<DosFileName> (
            reinterpret_cast<void*> (GetProcAddress (kernel, "wine_get_dos_file_name")));
        const auto* prefix = std::getenv ("WINEPREFIX");

        if (prefix == nullptr || unixFileName == nullptr || dosFileName == nullptr || documents.empty())
            return false;

        const std::string prefixPath (prefix);
        bool insidePrefix = false;
        bool preparedForTests = false;

        if (char* unixDocuments = unixFileName (documents.c_str()))
        {
            insidePrefix = std::string (unixDocuments).rfind (prefixPath + "/", 0) == 0;
            HeapFree (GetProcessHeap(), 0, unixDocuments);
        }

        // The mark scripts/wine-run.sh leaves once it has made the prefix's user folders its own.
        if (wchar_t* mark = dosFileName ((prefixPath + "/.stillwave-ready").c_str()))
        {
            preparedForTests = GetFileAttributesW (mark) != INVALID_FILE_ATTRIBUTES;
            HeapFree (GetProcessHeap(), 0, mark);
        }

        return insidePrefix && preparedForTests;
    }

    std::vector<char> contentsOf (const fs::path& path)
    {
        std::ifstream in (path, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    /** Child windows of the host window: the editor's. */
    HWND firstChildOf (HWND parent)
    {
        return GetWindow (parent, GW_CHILD);
    }

    SIZE clientSizeOf (HWND window)
    {
        RECT client {};
        GetClientRect (window, &client);
        return { client.right - client.left, client.bottom - client.top };
    }
}

TEST (Vst2WindowsEditor, OpensInTheHostsWindowDrawsFollowsTheHostAndSeedsThePresetsInDocuments)
{
    const auto documents = documentsFolder();
    ASSERT_FALSE (documents.empty()) << "The shell names no Documents folder";

    if (! documentsBelongToTheTestPrefix (documents))
        GTEST_SKIP() << "Runs only in the Wine prefix of scripts/wine-run.sh, never in a real Documents folder";

    // The store's folder override is for the other tests; this one wants the real location.
    _wputenv_s (L"STILLWAVE_PRESETS_DIR", L"");
    const auto presetFolder = documents / "Orvane" / "Stillwave" / "Presets";
    fs::remove_all (documents / "Orvane");

    const auto& library = Vst2Library::builtPlugin();
    ASSERT_TRUE (library.isLoaded()) << library.getLoadError();
    const Vst2Effect effect (library.findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());

    // Loading the plug-in does not open the store; the first preset control does.
    EXPECT_FALSE (fs::exists (presetFolder / "Presets.db"));

    Vst2::ERect* size = nullptr;
    effect.dispatch (Vst2::effEditGetRect, 0, 0, &size);
    ASSERT_NE (size, nullptr);
    EXPECT_EQ (size->right - size->left, editorWidth);
    EXPECT_EQ (size->bottom - size->top, editorHeight);

    const HostWindow host;
    ASSERT_NE (host.get(), nullptr);
    ASSERT_EQ (effect.dispatch (Vst2::effEditOpen, 0, 0, host.get()), 1);

    HWND editor = nullptr;
    Picture picture;
    const auto drawn = [&] {
        editor = firstChildOf (host.get());

        if (editor == nullptr || clientSizeOf (editor).cx != editorWidth || clientSizeOf (editor).cy != editorHeight)
            return false;

        picture = capture (editor);
        // The tool bar strip is black around its controls; the pedal picture below it is not.
        return picture.isBlack (20, 20) && ! picture.isBlack (200, 60);
    };

    ASSERT_TRUE (pumpMessagesUntil (drawn)) << "The editor never showed the pedal in the host's window";
    EXPECT_TRUE (picture.isBlack (399, 43));
    EXPECT_TRUE (picture.lampLooksLit()) << "The lamp should be lit while the effect is on";
    EXPECT_TRUE (picture.save (fs::path (STILLWAVE_SCREENSHOT_DIR) / "windows-editor-on.png"));

    // The first editor opened the store, which copied the factory presets into place unchanged.
    const auto databaseFile = presetFolder / "Presets.db";
    ASSERT_TRUE (fs::is_regular_file (databaseFile)) << databaseFile.string();
    EXPECT_EQ (contentsOf (databaseFile), contentsOf (STILLWAVE_FACTORY_DATABASE));

    // The host switches the effect off; the lamp follows. The framework (7.0.5) hands its own
    // repaints to the window at each vertical blank of the screen, which Wine's DXGI never
    // reports (IDXGIOutput::WaitForVBlank fails there), so under Wine nothing redraws by itself
    // after the first paint: the host asks for a fresh paint, as moving the window would.
    effect.setParameter (onOffIndex, 0.0f);
    const auto lampWentOut = [&] {
        RedrawWindow (editor, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        picture = capture (editor);
        return ! picture.lampLooksLit();
    };
    EXPECT_TRUE (pumpMessagesUntil (lampWentOut)) << "The lamp did not go out when the host switched the effect off";
    EXPECT_TRUE (picture.save (fs::path (STILLWAVE_SCREENSHOT_DIR) / "windows-editor-off.png"));

    effect.dispatch (Vst2::effEditClose);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return firstChildOf (host.get()) == nullptr; }))
        << "The editor's window stayed after the host closed it";
}
