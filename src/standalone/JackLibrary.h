#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** The JACK client library, loaded by name at run time as the framework's JACK device type loads
    it: the application starts on machines without JACK, and both share the one loaded copy and
    its settings.

    Loading it also silences the library's own messages. Without a server, every attempt to reach
    one prints a handful of lines on standard error, and the application asks every second while
    it waits for a server; what matters of it is shown in the window instead.

    Thread-safe: the functions are looked up once, on first use.
*/
class JackLibrary
{
public:
    // The library's own types, opaque here.
    struct Client;
    struct Port;

    using ProcessCallback = int (*) (std::uint32_t frames, void* argument);
    using ShutdownCallback = void (*) (void* argument);

    struct MidiEvent
    {
        std::uint32_t time;
        std::size_t size;
        unsigned char* buffer;
    };

    /** The process's one copy; loads the library on first use. */
    static JackLibrary& get();

    /** False where no JACK library is installed: then nothing below does anything. */
    bool isLoaded() const noexcept { return loaded; }

    /** Whether a JACK server answers now: a client is opened, without starting a server, and
        closed again. Message thread; takes a few milliseconds with a server, less without. */
    bool isServerRunning() const;

    //==============================================================================
    // The library's functions, null when it is not loaded.
    Client* (*clientOpen) (const char* name, int options, int* status, ...) = nullptr;
    int (*clientClose) (Client*) = nullptr;
    int (*activate) (Client*) = nullptr;
    int (*deactivate) (Client*) = nullptr;
    int (*setProcessCallback) (Client*, ProcessCallback, void*) = nullptr;
    void (*onShutdown) (Client*, ShutdownCallback, void*) = nullptr;
    Port* (*portRegister) (Client*, const char* name, const char* type, unsigned long flags, unsigned long bufferSize) = nullptr;
    void* (*portGetBuffer) (Port*, std::uint32_t frames) = nullptr;
    const char* (*portName) (const Port*) = nullptr;
    const char** (*getPorts) (Client*, const char* namePattern, const char* typePattern, unsigned long flags) = nullptr;
    int (*connect) (Client*, const char* source, const char* destination) = nullptr;
    void (*free) (void*) = nullptr;
    std::uint32_t (*midiGetEventCount) (void* buffer) = nullptr;
    int (*midiEventGet) (MidiEvent* event, void* buffer, std::uint32_t index) = nullptr;

    // The library's constants that this application uses.
    static constexpr int noStartServer = 0x01;
    static constexpr unsigned long portIsInput = 0x1;
    static constexpr unsigned long portIsOutput = 0x2;
    static constexpr unsigned long portIsPhysical = 0x4;
    static constexpr const char* midiPortType = "8 bit raw midi";

private:
    JackLibrary();

    bool loaded = false;

    JUCE_DECLARE_NON_COPYABLE (JackLibrary)
};
