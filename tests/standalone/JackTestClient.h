#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <string>
#include <vector>

/** The test's own JACK client on a test server: it plays a signal into the application's input,
    records the application's two outputs from the same cycle on, and sends MIDI. Ports:
    "stillwave-test:play", ":rec_1", ":rec_2" and ":midi_out". Its buffers are made before it
    runs; its process callback only copies. */
class JackTestClient
{
public:
    static constexpr const char* name = "stillwave-test";

    JackTestClient (const std::string& serverName, int capacityFrames);
    ~JackTestClient();

    bool isOpen() const noexcept { return client != nullptr; }

    bool portExists (const std::string& port) const;
    bool areConnected (const std::string& from, const std::string& to) const;
    bool connect (const std::string& from, const std::string& to);
    static std::string ownPort (const char* shortName) { return std::string (name) + ":" + shortName; }

    /** Plays the signal from the next cycle on and records both inputs from that cycle on. */
    void play (const std::vector<float>& signal);

    /** Frames recorded since play() began, up to the capacity. */
    int getRecordedFrames() const noexcept { return recorded.load(); }
    const std::vector<float>& getRecording (int channel) const { return channel == 0 ? recording1 : recording2; }

    /** The server's count of late cycles since the client opened: a cycle that came late
        leaves a gap in any sound, ours or the application's. */
    int getXruns() const noexcept { return xruns.load(); }

    /** Sends a control change (channel 1 to 16) in the next cycle. */
    void sendControlChange (int channel, int number, int value);

private:
    static int process (jack_nframes_t frames, void* argument);
    static int countXrun (void* argument);
    void processCycle (jack_nframes_t frames);

    jack_client_t* client = nullptr;
    jack_port_t* playPort = nullptr;
    jack_port_t* recordPort1 = nullptr;
    jack_port_t* recordPort2 = nullptr;
    jack_port_t* midiPort = nullptr;

    // Handed over to the process callback whole: written before the flag that publishes them.
    std::vector<float> signal;
    std::vector<float> recording1, recording2;
    std::atomic<bool> playing { false };
    std::atomic<int> played { 0 };
    std::atomic<int> recorded { 0 };
    std::atomic<unsigned int> pendingMidi { 0 };
    std::atomic<int> xruns { 0 };
};
