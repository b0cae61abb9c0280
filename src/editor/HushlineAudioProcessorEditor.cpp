#include "editor/HushlineAudioProcessorEditor.h"

#include "processor/HushlineAudioProcessor.h"

HushlineAudioProcessorEditor::HushlineAudioProcessorEditor (HushlineAudioProcessor& p,
                                                            juce::AudioProcessorValueTreeState& state)
    : juce::AudioProcessorEditor (p),
      processor (p),
      parameters (state)
{
    setSize (editorWidth, editorHeight);
}

HushlineAudioProcessorEditor::~HushlineAudioProcessorEditor() = default;

void HushlineAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void HushlineAudioProcessorEditor::resized()
{
}

void HushlineAudioProcessorEditor::handleCommandMessage (int commandId)
{
    if (commandId == HushlineAudioProcessor::presetStateChangedCommand)
        refreshPresetDisplay();
}

void HushlineAudioProcessorEditor::refreshPresetDisplay()
{
    ++numPresetDisplayRefreshes;
}
