#pragma once

#include "standalone/LivePlayer.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>

/** Keeps the standalone application's audio device running through what happens around it.

    At the first start it takes the framework's JACK device type when a JACK server answers,
    connected to the system's first capture and playback ports, and the default ALSA device
    otherwise; a saved choice always wins. A JACK server that goes away is noticed at once, and
    its return is looked for every second: the same device comes back, with the same ports
    connected. Started before any server, it waits quietly the same way.

    What runs, or what is awaited, is described for the window's status line.
    Message thread only.
*/
class AudioDeviceKeeper : private juce::Timer
{
public:
    /** The numbers of device channels the application plays with. */
    static constexpr int numChannels = 2;

    AudioDeviceKeeper (juce::AudioDeviceManager& deviceManager, LivePlayer& player);
    ~AudioDeviceKeeper() override;

    /** Opens the saved set-up (the device manager's own XML), or chooses one at the first start. */
    void start (const juce::XmlElement* savedSetup);

    enum class State
    {
        running,
        /** A device is open but has not called back for a while. */
        stalled,
        /** The JACK server went away; its return is awaited. */
        serverGone,
        /** No device, and a JACK server is awaited. */
        waitingForServer,
        /** No device, and nothing is awaited: the player chooses one in the settings. */
        noDevice
    };

    State getState() const noexcept { return state; }

    /** One line for the window: the device type, device, rate and block size when audio runs,
        else what is missing and what the application does about it. */
    juce::String describe() const;

    /** Probes for a server and reconnects at once instead of at the next tick (tests, and the
        settings dialog's close). */
    void checkNow();

    static constexpr const char* jackTypeName = "JACK";

private:
    void timerCallback() override;
    void update();
    bool isAwaitingJack() const;
    bool reconnectJack();
    juce::AudioIODeviceType* findJackType() const;

    /** The JACK set-up of a first start: the system's ports, or the first client's. */
    std::unique_ptr<juce::XmlElement> createFirstJackSetup() const;

    juce::AudioDeviceManager& devices;
    LivePlayer& livePlayer;

    State state = State::noDevice;
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> lastJackSetup;
    bool serverGone = false;
    int ticksSinceProbe = 0;
    int ticksWithoutCallback = 0;

    // Four looks a second: a server that stops shows on the screen at once.
    static constexpr int tickMs = 250;
    static constexpr int ticksPerProbe = 4;
    static constexpr int ticksUntilStalled = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceKeeper)
};
