#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** A JACK server of the test's own: Debian's jackd2 with its dummy backend (no sound card), under
    a private name so that it meets no other server on the machine, started and stopped by the
    test. 48 kHz, two capture and two playback ports, a fixed period. */
class JackTestServer
{
public:
    static constexpr int sampleRate = 48000;

    /** The name is unique to this process and the given tag. */
    JackTestServer (const std::string& tag, int periodFrames);
    ~JackTestServer();

    const std::string& getName() const noexcept { return name; }
    int getPeriod() const noexcept { return period; }

    /** Starts the server and waits until it answers; false when it does not. */
    bool start();

    /** Stops the server and waits until it has gone. */
    void stop();

    bool isRunning() const;

    /** What the server printed, for a failing test's message. */
    juce::String getLog() const;

private:
    std::string name;
    int period;
    juce::File log;
    int pid = -1;

    JUCE_DECLARE_NON_COPYABLE (JackTestServer)
};
