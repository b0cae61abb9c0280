/*
 * Opens a plug-in library by path with the platform's loader and keeps the handle until the object
 * is destroyed. Exports are looked up by name from that handle. A failed load leaves the handle
 * null and stores a message in loadError, and every lookup on it answers null. builtPlugin keeps
 * one loaded instance for the whole process.
 */
#include "Vst2Library.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

#ifdef _WIN32
namespace
{
    // The first call, with length -1, measures the text including its terminator, e.g. "abc" gives
    // 4. The second call converts into that space, and the resize drops the terminator. A failed
    // measurement allocates one character so the resize still leaves an empty string.
    std::wstring widened (const std::string& utf8)
    {
        const auto length = MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
        std::wstring wide (static_cast<size_t> (length > 0 ? length : 1), L'\0');
        MultiByteToWideChar (CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
        wide.resize (wide.size() - 1);
        return wide;
    }
}

Vst2Library::Vst2Library (const std::string& path)
    : handle (LoadLibraryW (widened (path).c_str()))
{
    // Reports the system error code together with the path that failed.
    if (handle == nullptr)
        loadError = "LoadLibrary failed with error " + std::to_string (GetLastError()) + " for " + path;
}

Vst2Library::~Vst2Library()
{
    if (handle != nullptr)
        FreeLibrary (static_cast<HMODULE> (handle));
}

// A failed load answers null rather than looking up an export on a null handle.
Vst2Library::EntryPoint Vst2Library::findEntryPoint (const char* name) const
{
    if (handle == nullptr)
        return nullptr;

    // GetProcAddress answers a generic function pointer; the export's real type is the entry point's.
    return reinterpret_cast<EntryPoint> (reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (handle), name)));
}
#else
Vst2Library::Vst2Library (const std::string& path)
    : handle (dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (handle == nullptr)
        loadError = dlerror();
}

Vst2Library::~Vst2Library()
{
    if (handle != nullptr)
        dlclose (handle);
}

Vst2Library::EntryPoint Vst2Library::findEntryPoint (const char* name) const
{
    if (handle == nullptr)
        return nullptr;

    // POSIX guarantees that a data pointer from dlsym converts to a function pointer.
    return reinterpret_cast<EntryPoint> (dlsym (handle, name));
}
#endif

// A function-local static is built on the first call, once and thread-safely, and closed at exit.
// A failed load is not retried; every later call gets the same unloaded object.
const Vst2Library& Vst2Library::builtPlugin()
{
    static const Vst2Library library (pathOfBuiltPlugin());
    return library;
}

std::string Vst2Library::pathOfBuiltPlugin()
{
    // An installed copy, as the installer's test names it, or the build's own.
    const char* const installed = std::getenv ("STILLWAVE_VST2_PLUGIN");
    // Unset and empty both mean the path compiled into the tests.
    if (installed == nullptr || *installed == '\0')
        return STILLWAVE_VST2_PLUGIN_PATH;

    // Goes to stderr so the log shows which copy was tested.
    std::fprintf (stderr, "Testing the plug-in at %s (STILLWAVE_VST2_PLUGIN)\n", installed);
    return installed;
}
