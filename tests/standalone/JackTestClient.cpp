/*
 * Runs a JACK client on a named test server that plays a prepared signal out of one port, records
 * two input ports into buffers sized up front, sends one MIDI control change at a time and counts
 * xruns. The constructor opens the client, registers the four ports, installs the process and xrun
 * callbacks and activates, leaving the client null on any failure so every query answers false.
 * Test code calls play() and sendControlChange() from its own thread; the process callback picks
 * these up through atomics on its next cycle. Counters and flags are the only state both threads
 * share, besides the signal and recording buffers.
 */
#include "standalone/JackTestClient.h"

#include <algorithm>
#include <cstring>

JackTestClient::JackTestClient (const std::string& serverName, int capacityFrames)
    : recording1 (static_cast<size_t> (capacityFrames)), recording2 (static_cast<size_t> (capacityFrames))
{
    // JackNoStartServer keeps JACK from launching a server, JackServerName uses serverName, and
    // JackUseExactName makes opening fail rather than pick another name if the name is taken.
    jack_status_t status {};
    client = jack_client_open (name, static_cast<jack_options_t> (JackNoStartServer | JackServerName | JackUseExactName),
                               &status, serverName.c_str());

    if (client == nullptr)
        return;

    playPort = jack_port_register (client, "play", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    recordPort1 = jack_port_register (client, "rec_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    recordPort2 = jack_port_register (client, "rec_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    midiPort = jack_port_register (client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // The callbacks get this as their argument, so the object must stay at its address until the
    // destructor closes the client.
    jack_set_process_callback (client, process, this);
    jack_set_xrun_callback (client, countXrun, this);

    // If activation fails the client is closed and nulled, so isOpen() reports false and the
    // destructor skips it.
    if (jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

JackTestClient::~JackTestClient()
{
    if (client != nullptr)
    {
        // Deactivating first stops the process callback before the members it reads are destroyed.
        jack_deactivate (client);
        jack_client_close (client);
    }
}

bool JackTestClient::portExists (const std::string& port) const
{
    return client != nullptr && jack_port_by_name (client, port.c_str()) != nullptr;
}

bool JackTestClient::areConnected (const std::string& from, const std::string& to) const
{
    if (client == nullptr)
        return false;

    const auto* source = jack_port_by_name (client, from.c_str());
    return source != nullptr && jack_port_connected_to (source, to.c_str()) != 0;
}

bool JackTestClient::connect (const std::string& from, const std::string& to)
{
    if (client == nullptr)
        return false;

    const auto result = jack_connect (client, from.c_str(), to.c_str());
    // jack_connect answers EEXIST when the ports are already connected, which counts as success
    // here.
    return result == 0 || result == EEXIST;
}

void JackTestClient::play (const std::vector<float>& newSignal)
{
    // The callback touches signal and counters only while playing reads true, and the flag is set
    // last, so the next cycle starts the new signal with both counters at zero.
    playing = false;
    signal = newSignal;
    played = 0;
    recorded = 0;
    playing = true;
}

void JackTestClient::sendControlChange (int channel, int number, int value)
{
    // Packs status, number and value into one word, low byte first. Channel 3, controller 64,
    // value 127 gives bytes 0xb2, 0x40, 0x7f. Bit 24 keeps the word nonzero, because zero means
    // nothing pending. Channel 0 wraps to status 0xbf. A second call before the next cycle
    // replaces the first message.
    const auto message = static_cast<unsigned int> (0xb0 | ((channel - 1) & 0x0f)) | (static_cast<unsigned int> (number & 0x7f) << 8)
        | (static_cast<unsigned int> (value & 0x7f) << 16) | (1u << 24);
    pendingMidi = message;
}

int JackTestClient::process (jack_nframes_t frames, void* argument)
{
    static_cast<JackTestClient*> (argument)->processCycle (frames);
    // Returning 0 keeps JACK running the client; a nonzero return would stop it.
    return 0;
}

int JackTestClient::countXrun (void* argument)
{
    ++static_cast<JackTestClient*> (argument)->xruns;
    return 0;
}

void JackTestClient::processCycle (jack_nframes_t frames)
{
    const auto count = static_cast<int> (frames);
    auto* out = static_cast<float*> (jack_port_get_buffer (playPort, frames));
    const auto* in1 = static_cast<const float*> (jack_port_get_buffer (recordPort1, frames));
    const auto* in2 = static_cast<const float*> (jack_port_get_buffer (recordPort2, frames));
    // The output is zeroed first, so idle cycles and the frames after the signal ends play
    // silence.
    std::fill (out, out + count, 0.0f);

    if (playing.load (std::memory_order_acquire))
    {
        const auto from = played.load();
        // The clamp bounds each copy. A 1000-frame signal with 256-frame cycles plays 256, 256,
        // 256, then 232 frames, then 0 per cycle.
        const auto toPlay = std::clamp (static_cast<int> (signal.size()) - from, 0, count);
        std::copy_n (signal.data() + from, toPlay, out);
        played = from + toPlay;

        const auto at = recorded.load();
        // Recording starts in the same cycle as playback and stops at the capacity given to the
        // constructor.
        const auto toRecord = std::clamp (static_cast<int> (recording1.size()) - at, 0, count);
        std::copy_n (in1, toRecord, recording1.data() + at);
        std::copy_n (in2, toRecord, recording2.data() + at);
        recorded = at + toRecord;
    }

    auto* midi = jack_port_get_buffer (midiPort, frames);
    jack_midi_clear_buffer (midi);

    // exchange takes the message and clears it at once, so each control change goes out in exactly
    // one cycle.
    if (const auto message = pendingMidi.exchange (0); message != 0)
    {
        const jack_midi_data_t bytes[] = { static_cast<jack_midi_data_t> (message & 0xff),
                                           static_cast<jack_midi_data_t> ((message >> 8) & 0xff),
                                           static_cast<jack_midi_data_t> ((message >> 16) & 0xff) };
        jack_midi_event_write (midi, 0, bytes, sizeof (bytes));
    }
}
