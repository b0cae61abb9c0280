#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class HushlineAudioProcessor;

/** The plug-in's window: a fixed 400 x 474 pedal with the preset tool bar across its top. */
class HushlineAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int editorWidth = 400;
    static constexpr int editorHeight = 474;

    HushlineAudioProcessorEditor (HushlineAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);
    ~HushlineAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** How often the preset display has been refreshed since the editor opened. */
    int getNumPresetDisplayRefreshes() const noexcept { return numPresetDisplayRefreshes; }

private:
    // Message thread: the processor posts its preset-state notices here.
    void handleCommandMessage (int commandId) override;
    void refreshPresetDisplay();

    HushlineAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    int numPresetDisplayRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HushlineAudioProcessorEditor)
};
