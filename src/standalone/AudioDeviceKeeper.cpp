#include "standalone/AudioDeviceKeeper.h"

#include "standalone/JackLibrary.h"

namespace
{
    // The framework's JACK device type names a device after the JACK client whose ports it
    // connects to; the sound card's own ports belong to this one.
    constexpr const char* systemClient = "system";

    juce::String preferSystem (const juce::StringArray& names)
    {
        return names.contains (systemClient) ? juce::String (systemClient) : names[0];
    }
}

AudioDeviceKeeper::AudioDeviceKeeper (juce::AudioDeviceManager& deviceManager, LivePlayer& player)
    : devices (deviceManager), livePlayer (player)
{
}

AudioDeviceKeeper::~AudioDeviceKeeper()
{
    stopTimer();
}

juce::AudioIODeviceType* AudioDeviceKeeper::findJackType() const
{
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == jackTypeName)
            return type;

    return nullptr;
}

std::unique_ptr<juce::XmlElement> AudioDeviceKeeper::createFirstJackSetup() const
{
    auto* type = findJackType();

    if (type == nullptr)
        return {};

    type->scanForDevices();
    const auto input = preferSystem (type->getDeviceNames (true));
    const auto output = preferSystem (type->getDeviceNames (false));

    if (input.isEmpty() && output.isEmpty())
        return {};

    // The device manager's own form of a saved choice.
    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", jackTypeName);
    setup->setAttribute ("audioInputDeviceName", input);
    setup->setAttribute ("audioOutputDeviceName", output);
    return setup;
}

void AudioDeviceKeeper::start (const juce::XmlElement* savedSetup)
{
    // Loads the JACK library first, which silences its messages for the framework's scan too.
    auto& jack = JackLibrary::get();

    if (savedSetup != nullptr && savedSetup->hasTagName ("DEVICESETUP"))
    {
        // A saved JACK choice without a server waits for one rather than taking another device.
        const bool savedJack = savedSetup->getStringAttribute ("deviceType") == jackTypeName;
        devices.initialise (numChannels, numChannels, savedSetup, ! savedJack);
    }
    else if (auto firstJack = jack.isServerRunning() ? createFirstJackSetup() : nullptr)
    {
        devices.initialise (numChannels, numChannels, firstJack.get(), true);
    }
    else
    {
        devices.initialise (numChannels, numChannels, nullptr, true);
    }

    update();
    startTimer (tickMs);
}

bool AudioDeviceKeeper::isAwaitingJack() const
{
    if (devices.getCurrentAudioDevice() != nullptr || findJackType() == nullptr)
        return false;

    // JACK chosen (or lost), or nothing chosen yet and nothing else running.
    return devices.getCurrentAudioDeviceType() == jackTypeName || devices.createStateXml() == nullptr;
}

bool AudioDeviceKeeper::reconnectJack()
{
    if (! JackLibrary::get().isServerRunning())
        return false;

    auto* type = findJackType();
    type->scanForDevices();

    if (devices.getCurrentAudioDeviceType() != jackTypeName)
    {
        // Nothing was chosen yet: the server that appeared is taken as a first start takes it.
        devices.setCurrentAudioDeviceType (jackTypeName, true);
        return devices.getCurrentAudioDevice() != nullptr;
    }

    auto setup = devices.getAudioDeviceSetup();

    if (lastJackSetup.has_value())
    {
        setup = *lastJackSetup;
    }
    else if (setup.inputDeviceName.isEmpty() && setup.outputDeviceName.isEmpty())
    {
        setup.inputDeviceName = preferSystem (type->getDeviceNames (true));
        setup.outputDeviceName = preferSystem (type->getDeviceNames (false));
    }

    // The device's ports are connected again as they were when it was opened.
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    return devices.setAudioDeviceSetup (setup, true).isEmpty() && devices.getCurrentAudioDevice() != nullptr;
}

void AudioDeviceKeeper::checkNow()
{
    ticksSinceProbe = ticksPerProbe;
    timerCallback();
}

void AudioDeviceKeeper::timerCallback()
{
    auto* device = devices.getCurrentAudioDevice();

    // The framework's JACK device closes itself when its server shuts down, and stays in the
    // device manager, closed, with no word to anyone; choosing it again would do nothing, as the
    // device manager keeps a device whose set-up did not change. It goes, and the server is
    // awaited.
    if (device != nullptr && device->getTypeName() == jackTypeName && ! device->isOpen())
    {
        serverGone = true;
        devices.closeAudioDevice();
        device = nullptr;
    }

    if (device != nullptr && device->getTypeName() == jackTypeName && device->isPlaying())
    {
        lastJackSetup = devices.getAudioDeviceSetup();
        serverGone = false;
    }

    if (isAwaitingJack() && ++ticksSinceProbe >= ticksPerProbe)
    {
        ticksSinceProbe = 0;

        if (reconnectJack())
            serverGone = false;
    }

    update();
}

void AudioDeviceKeeper::update()
{
    auto* device = devices.getCurrentAudioDevice();
    const bool calledBack = livePlayer.takeCallbackSeen();
    ticksWithoutCallback = calledBack ? 0 : ticksWithoutCallback + 1;

    if (device != nullptr && device->isOpen() && device->isPlaying())
        state = ticksWithoutCallback < ticksUntilStalled ? State::running : State::stalled;
    else if (serverGone && devices.getCurrentAudioDeviceType() == jackTypeName)
        state = State::serverGone;
    else if (isAwaitingJack())
        state = State::waitingForServer;
    else
        state = State::noDevice;
}

juce::String AudioDeviceKeeper::describe() const
{
    switch (state)
    {
        case State::running:
        case State::stalled:
        {
            auto* device = devices.getCurrentAudioDevice();

            if (device == nullptr)
                break;

            const auto separator = juce::String::fromUTF8 (" \xc2\xb7 ");
            return device->getTypeName() + separator + device->getName() + separator
                + juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz" + separator
                + juce::String (device->getCurrentBufferSizeSamples()) + " samples" + separator
                + (state == State::running ? "running" : "not running");
        }

        case State::serverGone:
            return "JACK server stopped: reconnecting when it returns";

        case State::waitingForServer:
            return "No audio device running: waiting for a JACK server...";

        case State::noDevice:
            break;
    }

    return "No audio device running: see Options, Audio/MIDI Settings";
}
