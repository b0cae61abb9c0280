#pragma once

#include "standalone/AudioDeviceKeeper.h"
#include "standalone/InputChoice.h"
#include "standalone/JackMidiInput.h"
#include "standalone/LivePlayer.h"
#include "standalone/MidiFootswitch.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The plug-in played as an application: one processor instance, the audio device it plays on,
    and the settings they are kept in between runs (the framework's settings file, with the same
    keys as its own standalone wrapper, so an earlier installation's settings still count).

    Message thread only.
*/
class StandaloneHost : private juce::Value::Listener
{
public:
    explicit StandaloneHost (juce::PropertySet& settingsToUse);
    ~StandaloneHost() override;

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    AudioDeviceKeeper& getDeviceKeeper() noexcept { return keeper; }
    MidiFootswitch& getFootswitch() noexcept { return footswitch; }
    juce::PropertySet& getSettings() noexcept { return settings; }

    /** True while the input is muted against a feedback loop; the window shows a bar then. */
    juce::Value& getMuteInputValue() noexcept { return muteInput; }

    InputChoice getInputChoice() const noexcept { return player.getInputChoice(); }
    /** Prepares the processor anew for the choice and keeps it with the settings. */
    void setInputChoice (InputChoice choice);

    /** Writes the processor's state and the audio set-up into the settings. */
    void saveState();

    // The settings' keys.
    static constexpr const char* audioSetupKey = "audioSetup";
    static constexpr const char* muteInputKey = "shouldMuteInput";
    static constexpr const char* processorStateKey = "filterState";
    static constexpr const char* inputChoiceKey = "inputChoice";

private:
    void valueChanged (juce::Value& value) override;
    static std::unique_ptr<juce::AudioProcessor> createProcessor();

    juce::PropertySet& settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    LivePlayer player;
    AudioDeviceKeeper keeper;
    juce::Value muteInput;
    MidiFootswitch footswitch;
    JackMidiInput jackMidiInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneHost)
};
