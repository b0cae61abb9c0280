#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "dsp/AudioProcessorDuplicator.h"
#include "processor/PresetStateNotifier.h"

#include <atomic>

/** The audio processor of one plug-in instance.

    Owns the two parameters and their tree, the two-channel noise-reduction chain, and the
    bookkeeping of which stored preset was last put in and whether it has been edited since.
*/
class HushlineAudioProcessorEditor;

class HushlineAudioProcessor : public juce::AudioProcessor,
                               private juce::AudioProcessorValueTreeState::Listener
{
public:
    /** The command an open editor receives when the current preset or its edited flag changed. */
    static constexpr int presetStateChangedCommand = 1;

    HushlineAudioProcessor();
    ~HushlineAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }

    /** Message thread: the open editor makes itself known, so that preset-state notices reach
        it without the framework's active-editor look-up, whose lock would otherwise be taken
        inside a state restore while the framework holds it around creating the editor. */
    void setPresetStateEditor (HushlineAudioProcessorEditor& editor);
    const AudioProcessorDuplicator& getDspChain() const noexcept { return dspChain; }

private:
    // Runs on whichever thread changed the value: the message thread, a host thread, or the
    // audio thread itself when the host automates from there.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    static BusesProperties createBuses();
    void addMissingParameterChildren (juce::ValueTree& state) const;
    void writeMissingParameterValues (juce::ValueTree& state);
    void markEdited();
    void postPresetStateToActiveEditor();

    // The host saves and restores state from its own threads, so both are atomics.
    std::atomic<bool> edited { false };
    std::atomic<int> currentPresetId { 0 };

    juce::AudioProcessorValueTreeState parameters;
    AudioProcessorDuplicator dspChain;

    // Message thread only; clears itself when the editor goes.
    juce::Component::SafePointer<HushlineAudioProcessorEditor> presetStateEditor;
    PresetStateNotifier presetStateNotifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HushlineAudioProcessor)
};
