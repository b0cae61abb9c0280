#include "Vst2Library.h"

#include <dlfcn.h>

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

const Vst2Library& Vst2Library::builtPlugin()
{
    static const Vst2Library library (STILLWAVE_VST2_PLUGIN_PATH);
    return library;
}
