#include "editor/HushlineAudioProcessorEditor.h"

#include "controls/widgets/Palette.h"
#include "presets/PresetsManager.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

HushlineAudioProcessorEditor::HushlineAudioProcessorEditor (HushlineAudioProcessor& p,
                                                            juce::AudioProcessorValueTreeState& state)
    : HushlineAudioProcessorEditor (p, state, PresetsManager::getInstance())
{
}

HushlineAudioProcessorEditor::HushlineAudioProcessorEditor (HushlineAudioProcessor& p,
                                                            juce::AudioProcessorValueTreeState& state,
                                                            PresetsManager& store)
    : juce::AudioProcessorEditor (p),
      processor (p),
      parameters (state)
{
    processor.setPresetStateEditor (this);

    // The first editor of the process installs the shared look and feel as the default, so menus,
    // dialogs and alert boxes without a parent editor draw with it too.
    if (lookAndFeel.getReferenceCount() == 1)
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel.get());

    addAndMakeVisible (pedal);
    pedal.setSize (editorWidth, editorHeight - toolBarHeight);

    thresholdAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        parameters, ParameterIds::threshold, pedal.getKnob());
    // The lamp takes no clicks, so this attachment only ever shows the parameter.
    onOffAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        parameters, ParameterIds::isOn, pedal.getLed());

    pedal.getFootswitch().onClick = [this] { toggleEffect(); };

    topToolBar = std::make_unique<TopToolBar> (processor, store);
    // What changed elsewhere before the editor opened is shown by this first refresh.
    processor.takePresetStateChangeFromOtherThreads();
    refreshPresetDisplay();
    pedal.getGateLamp().showGain (processor.getLowestGain());
    startTimerHz (pollsPerSecond);
    addAndMakeVisible (*topToolBar);

    setSize (editorWidth, editorHeight);
}

HushlineAudioProcessorEditor::~HushlineAudioProcessorEditor()
{
    // A plug-in's window may go on the host's thread, while the framework's own message thread
    // runs on: the poll stops before the timer's own destructor finds it running there.
    stopTimer();

    // The last editor hands the framework its own default back before the instance is deleted.
    if (lookAndFeel.getReferenceCount() == 1)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void HushlineAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (Palette::panel));
}

void HushlineAudioProcessorEditor::resized()
{
    topToolBar->setBounds (0, 0, getWidth(), toolBarHeight);
    pedal.setCentrePosition (getWidth() / 2, getHeight() / 2 + toolBarHeight / 2);
}

void HushlineAudioProcessorEditor::handleCommandMessage (int commandId)
{
    if (commandId == HushlineAudioProcessor::presetStateChangedCommand)
        refreshPresetDisplay();
}

void HushlineAudioProcessorEditor::timerCallback()
{
    if (processor.takePresetStateChangeFromOtherThreads())
        refreshPresetDisplay();

    pedal.getGateLamp().showGain (processor.getLowestGain());
}

void HushlineAudioProcessorEditor::refreshPresetDisplay()
{
    ++numPresetDisplayRefreshes;
    topToolBar->refreshPresetDisplay();
}

void HushlineAudioProcessorEditor::toggleEffect()
{
    // One host-visible change per click, without a gesture: the switch has no drag to wrap.
    const auto isOn = parameters.getRawParameterValue (ParameterIds::isOn)->load();
    parameters.getParameter (ParameterIds::isOn)->setValueNotifyingHost (isOn > 0.5f ? 0.0f : 1.0f);
}
