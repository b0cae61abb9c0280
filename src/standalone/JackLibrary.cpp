#include "standalone/JackLibrary.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD
    void ignoreLibraryMessage (const char*) {}
#endif

    // The name the probe shows in a patchbay for the moment it exists.
    constexpr const char* probeClientName = "Stillwave probe";
}

JackLibrary& JackLibrary::get()
{
    static JackLibrary library;
    return library;
}

JackLibrary::JackLibrary()
{
#if JUCE_LINUX || JUCE_BSD
    // The names the framework's JACK device type loads, so that both hold the same copy.
    void* handle = dlopen ("libjack.so.0", RTLD_LAZY);

    if (handle == nullptr)
        handle = dlopen ("libjack.so", RTLD_LAZY);

    if (handle == nullptr)
        return;

    const auto find = [handle] (auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (handle, name));
        return function != nullptr;
    };

    void (*setErrorFunction) (void (*) (const char*)) = nullptr;
    void (*setInfoFunction) (void (*) (const char*)) = nullptr;

    loaded = find (clientOpen, "jack_client_open") && find (clientClose, "jack_client_close")
        && find (activate, "jack_activate") && find (deactivate, "jack_deactivate")
        && find (setProcessCallback, "jack_set_process_callback") && find (onShutdown, "jack_on_shutdown")
        && find (portRegister, "jack_port_register") && find (portGetBuffer, "jack_port_get_buffer")
        && find (portName, "jack_port_name") && find (getPorts, "jack_get_ports") && find (connect, "jack_connect")
        && find (free, "jack_free") && find (midiGetEventCount, "jack_midi_get_event_count")
        && find (midiEventGet, "jack_midi_event_get") && find (setErrorFunction, "jack_set_error_function")
        && find (setInfoFunction, "jack_set_info_function");

    // Process-wide in the library: the framework's clients go quiet too, and report what
    // matters through their device state, which the window shows.
    if (loaded)
    {
        setErrorFunction (ignoreLibraryMessage);
        setInfoFunction (ignoreLibraryMessage);
    }
#endif
}

bool JackLibrary::isServerRunning() const
{
    if (! loaded)
        return false;

    int status = 0;
    auto* client = clientOpen (probeClientName, noStartServer, &status);

    if (client == nullptr)
        return false;

    clientClose (client);
    return true;
}
