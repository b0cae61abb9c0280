/*
 * Keeps a JACK MIDI client open whenever a server answers, and passes every MIDI event arriving on
 * its port to the footswitch. The constructor tries once and starts a timer. Each tick drops a
 * client whose server shut down, then tries to open again while none is held. open sets the
 * callbacks, activates, registers the port and connects the physical MIDI sources; a failure at
 * any step closes the client again. process runs on JACK's thread and reaches the port only
 * through its atomic, while serverShutDown only raises a flag for the timer.
 */
#include "standalone/JackMidiInput.h"

#include <memory>

JackMidiInput::JackMidiInput (MidiFootswitch& footswitchToFeed)
    : footswitch (footswitchToFeed), jack (JackLibrary::get())
{
    // Without the library no timer is started, so the input stays closed for the life of the
    // object.
    if (! jack.isLoaded())
        return;

    open();
    startTimer (lookIntervalMs);
}

JackMidiInput::~JackMidiInput()
{
    stopTimer();
    close();
}

void JackMidiInput::timerCallback()
{
    if (serverGone.exchange (false))
    {
        // The library let the client go with its server; closing it again is not safe.
        client = nullptr;
        port = nullptr;
    }

    if (client == nullptr)
        open();
}

void JackMidiInput::open()
{
    int status = 0;
    client = jack.clientOpen (clientName, JackLibrary::noStartServer, &status);

    if (client == nullptr)
        return;

    jack.setProcessCallback (client, process, this);
    jack.onShutdown (client, serverShutDown, this);

    // The callbacks are set before activation, when JACK may first call process; the port is still
    // null then, so process returns at once.
    if (jack.activate (client) != 0)
    {
        close();
        return;
    }

    port = jack.portRegister (client, portName, JackLibrary::midiPortType, JackLibrary::portIsInput, 0);

    if (port == nullptr)
    {
        close();
        return;
    }

    connectHardwareInputs();
}

void JackMidiInput::close()
{
    if (client == nullptr)
        return;

    // Deactivating first stops the process callback before the client is closed.
    jack.deactivate (client);
    jack.clientClose (client);
    client = nullptr;
    port = nullptr;
}

void JackMidiInput::connectHardwareInputs()
{
    const auto freePorts = [this] (const char** names) { jack.free (names); };
    const std::unique_ptr<const char*, decltype (freePorts)> sources (
        jack.getPorts (client, nullptr, JackLibrary::midiPortType, JackLibrary::portIsOutput | JackLibrary::portIsPhysical),
        freePorts);

    if (sources == nullptr)
        return;

    // getPorts returns a null-terminated array, handed back through the library's free by the
    // deleter; a failed connect is ignored.
    for (auto** source = sources.get(); *source != nullptr; ++source)
        jack.connect (client, *source, jack.portName (port.load()));
}

int JackMidiInput::process (std::uint32_t frames, void* argument)
{
    // JACK's thread: the footswitch only counts, without locks or allocation.
    auto& self = *static_cast<JackMidiInput*> (argument);
    auto* port = self.port.load (std::memory_order_acquire);

    if (port == nullptr)
        return 0;

    auto* buffer = self.jack.portGetBuffer (port, frames);

    if (buffer == nullptr)
        return 0;

    const auto count = self.jack.midiGetEventCount (buffer);

    for (std::uint32_t i = 0; i < count; ++i)
    {
        JackLibrary::MidiEvent event {};

        // Events that fail to read or carry no bytes are skipped.
        if (self.jack.midiEventGet (&event, buffer, i) == 0 && event.buffer != nullptr)
            self.footswitch.handleMessage (event.buffer, event.size);
    }

    return 0;
}

void JackMidiInput::serverShutDown (void* argument)
{
    static_cast<JackMidiInput*> (argument)->serverGone = true;
}
