#pragma once

#include "standalone/StandaloneHost.h"

#include <juce_audio_utils/juce_audio_utils.h>

/** The audio settings: the input the instrument comes in on (one unit for a mono input, sent to
    both outputs, or both inputs as a stereo pair), the feedback mute, and the framework's device
    selector (type, devices, rate, block size). */
class AudioSettingsPanel : public juce::Component
{
public:
    explicit AudioSettingsPanel (StandaloneHost& hostToSet);
    ~AudioSettingsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    int getHeaderHeight() const;

    StandaloneHost& host;
    juce::Label inputLabel;
    juce::ComboBox inputChoice;
    juce::Label muteLabel;
    juce::ToggleButton muteButton;
    juce::AudioDeviceSelectorComponent deviceSelector;
    bool resizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioSettingsPanel)
};
