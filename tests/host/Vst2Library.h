#pragma once

#include "Vst2Interface.h"

#include <string>

/** A VST2 plug-in library opened the way a host scans it: loaded with dlopen (LoadLibrary on
    Windows), entry points looked up by name. Closed again when the owner goes.
*/
class Vst2Library
{
public:
    using EntryPoint = Vst2::AEffect* (*)(Vst2::audioMasterCallback);

    explicit Vst2Library (const std::string& path);
    ~Vst2Library();

    Vst2Library (const Vst2Library&) = delete;
    Vst2Library& operator= (const Vst2Library&) = delete;

    bool isLoaded() const noexcept { return handle != nullptr; }
    const std::string& getLoadError() const noexcept { return loadError; }

    /** The exported function of that name, or null. */
    EntryPoint findEntryPoint (const char* name) const;

    /** The library every test in this process shares: the plug-in that this build produced, or
        the installed copy that STILLWAVE_VST2_PLUGIN names. Loaded once, because hosts keep a
        scanned library loaded while they use it. */
    static const Vst2Library& builtPlugin();

private:
    static std::string pathOfBuiltPlugin();

    void* handle = nullptr;
    std::string loadError;
};
