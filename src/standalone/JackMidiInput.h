#pragma once

#include "standalone/JackLibrary.h"
#include "standalone/MidiFootswitch.h"

#include <juce_events/juce_events.h>

#include <atomic>

/** A JACK MIDI input for the footswitch: the client "Stillwave MIDI" with one port, "in",
    connected at opening to every MIDI port of the machine's own hardware. The framework's JACK
    device type carries audio alone.

    Opened whenever a JACK server runs: looked for every two seconds, and again after the server
    went away. Message thread, except the process callback on JACK's thread.
*/
class JackMidiInput : private juce::Timer
{
public:
    explicit JackMidiInput (MidiFootswitch& footswitchToFeed);
    ~JackMidiInput() override;

    bool isOpen() const noexcept { return client != nullptr; }

    static constexpr const char* clientName = "Stillwave MIDI";
    static constexpr const char* portName = "in";

private:
    void timerCallback() override;
    void open();
    void close();
    void connectHardwareInputs();

    static int process (std::uint32_t frames, void* argument);
    static void serverShutDown (void* argument);

    MidiFootswitch& footswitch;
    JackLibrary& jack;
    JackLibrary::Client* client = nullptr;
    // Registered once the client runs, so that a port others can see is a port that is read;
    // the process callback reads it from then on.
    std::atomic<JackLibrary::Port*> port { nullptr };

    // Set on JACK's thread when the server goes: the client is then dropped, not closed.
    std::atomic<bool> serverGone { false };

    static constexpr int lookIntervalMs = 2000;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackMidiInput)
};
