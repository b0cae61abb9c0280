#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The yellow bar over the pedal that says the input is muted against a feedback loop, with a
    button to the settings where it is unmuted. */
class MutedInputBar : public juce::Component
{
public:
    static constexpr int height = 30;

    MutedInputBar();
    ~MutedInputBar() override;

    /** Called when the player asks for the settings. */
    std::function<void()> onSettingsRequested;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label notice;
    juce::TextButton settingsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MutedInputBar)
};
