#pragma once

#include "controls/widgets/OrvaneLookAndFeel.h"
#include "controls/presetbar/TopToolBar.h"
#include "editor/PedalComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class HushlineAudioProcessor;
class PresetsManager;

/** The plug-in's window: a fixed 400 x 474 pedal with the preset tool bar across its top.

    Binds the knob to "threshold" and the lamp and footswitch to "is_on", relays the processor's
    preset-state notices, and keeps the process-wide look and feel installed while it exists.
    Message thread only.
*/
class HushlineAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     private juce::Timer
{
public:
    static constexpr int editorWidth = 400;
    static constexpr int editorHeight = 474;
    static constexpr int toolBarHeight = 44;

    /** On the process-wide preset store; the first editor of the process is what opens it. */
    HushlineAudioProcessorEditor (HushlineAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);

    /** On a preset store of the caller's (tests keep theirs in a folder of their own). */
    HushlineAudioProcessorEditor (HushlineAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                                  PresetsManager& store);
    ~HushlineAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    PedalComponent& getPedal() noexcept { return pedal; }
    TopToolBar& getTopToolBar() noexcept { return *topToolBar; }

    /** How often the preset display has been refreshed since the editor opened, the refresh at
        opening included. */
    int getNumPresetDisplayRefreshes() const noexcept { return numPresetDisplayRefreshes; }

private:
    // Message thread: the processor posts its preset-state notices here when they arise on
    // the message thread; changes made on other threads, and the gain the gate lamp shows, are
    // polled by the timer.
    void handleCommandMessage (int commandId) override;
    void timerCallback() override;
    void refreshPresetDisplay();
    void toggleEffect();

    // Twenty times a second is quick enough for a name on the screen and for the gate lamp to
    // follow a note's decay, and costs nothing when nothing changed.
    static constexpr int pollsPerSecond = 20;

    // Declared first so it is released last: the knob's value bubble and any other child that
    // holds the look and feel go before it can be deleted. The destructor hands the framework
    // its own default back before any member goes.
    juce::SharedResourcePointer<OrvaneLookAndFeel> lookAndFeel;

    HushlineAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    PedalComponent pedal;
    std::unique_ptr<TopToolBar> topToolBar;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> thresholdAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onOffAttachment;
    int numPresetDisplayRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HushlineAudioProcessorEditor)
};
