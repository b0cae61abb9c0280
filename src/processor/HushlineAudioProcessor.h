#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/AudioProcessorDuplicator.h"
#include "state/DocumentRemainder.h"

#include <atomic>
#include <mutex>

/** The audio processor of one plug-in instance.

    Owns the two parameters and their tree, the two-channel noise-reduction chain, and the
    bookkeeping of which stored preset was last put in and whether it has been edited since.
*/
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
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;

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
        inside a state restore while the framework holds it around creating the editor. A change
        made on the message thread posts the command to it at once. */
    void setPresetStateEditor (juce::AudioProcessorEditor* editor);

    /** Message thread: whether the preset state changed on another thread since the last call.
        Those threads (the audio thread among them) only raise a flag, which the open editor
        polls: posting a message from there would allocate. */
    bool takePresetStateChangeFromOtherThreads() noexcept;
    const AudioProcessorDuplicator& getDspChain() const noexcept { return dspChain; }

    /** Any thread: the lowest gain the noise reduction applied in the last block, over the
        channels it ran on (at most 1); 1 while the effect is off or the host bypasses it. */
    float getLowestGain() const noexcept { return lowestGain.load (std::memory_order_relaxed); }

private:
    // Runs on whichever thread changed the value: the message thread, a host thread, or the
    // audio thread itself when the host automates from there.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    static BusesProperties createBuses();
    juce::Array<juce::RangedAudioParameter*> getRangedParameters() const;
    void markEdited();
    void notifyPresetStateChanged() noexcept;
    void publishLowestGain (bool monoBlock) noexcept;

    // Shared with other threads: the host saves, restores and automates from its own threads,
    // and the audio thread itself marks the state edited when the host automates from there.
    std::atomic<bool> edited { false };
    std::atomic<int> currentPresetId { 0 };
    std::atomic<bool> presetStateChangedElsewhere { false };
    std::atomic<float> lowestGain { 1.0f };

    // Shared with other threads through their own atomics: the parameter values are read on the
    // audio thread and written wherever the host changes them, and the chain's parameter slots
    // and flags likewise; the chain's signal state belongs to the audio thread.
    juce::AudioProcessorValueTreeState parameters;
    AudioProcessorDuplicator dspChain;

    // Shared with other threads: held by state saves and restores, on whichever thread the host
    // or a preset load runs them, around the remainder of the last restored document.
    std::mutex stateRestoreLock;
    DocumentRemainder documentRemainder;

    // Message thread only; clears itself when the editor goes.
    juce::Component::SafePointer<juce::AudioProcessorEditor> presetStateEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HushlineAudioProcessor)
};
