#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/AudioProcessorDuplicator.h"
#include "processor/KeyInput.h"
#include "state/DocumentRemainder.h"

#include <array>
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

    /** The key input's name; the bus exists in the VST3 and LV2 builds only (see createBuses). */
    static constexpr const char* keyBusName = "Key";
    static constexpr int keyBusIndex = 1;

    /** The LV2 build's audio ports, fixed when it is described: the main input's two channels,
        then the key's two, then the two outputs. */
    static constexpr int lv2AudioInputs = 4;
    static constexpr int lv2AudioOutputs = 2;
    static constexpr int lv2FirstKeyPort = 2;

    /** Audio thread, before a block: which of the key bus's channels the host connected, one bit
        each (bit 0 the first). A format whose ports may be left unconnected (LV2) says so before
        every block, since an unconnected key is no key rather than a silent one; elsewhere every
        channel of an enabled key bus is connected. A connected channel counts from its first
        sound on (see KeyInput). */
    void setConnectedKeyChannels (uint32_t channelBits) noexcept;

    /** The processor most recently constructed on the calling thread and not yet destroyed or
        taken, taken once (null when there is none). The LV2 build finds the processor inside
        the framework's instance with it, right after the framework made one. */
    static HushlineAudioProcessor* takeLastConstructedOnThisThread() noexcept;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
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
    std::array<const float*, KeyInput::maxChannels> keyChannelsOf (const juce::AudioBuffer<float>& buffer) const noexcept;
    juce::Array<juce::RangedAudioParameter*> getRangedParameters() const;
    void markEdited();
    void notifyPresetStateChanged() noexcept;
    float lowestGainOfRun (bool monoRun) const noexcept;

    // Shared with other threads: the host saves, restores and automates from its own threads,
    // and the audio thread itself marks the state edited when the host automates from there.
    std::atomic<bool> edited { false };
    std::atomic<int> currentPresetId { 0 };
    std::atomic<bool> presetStateChangedElsewhere { false };
    // Written by the LV2 build's port guard on the audio thread before each block, read there.
    std::atomic<uint32_t> connectedKeyChannels { ~0u };
    // Written by the audio thread once a block, read by the editor's timer.
    std::atomic<float> lowestGain { 1.0f };

    // Shared with other threads through their own atomics: the parameter values are read on the
    // audio thread and written wherever the host changes them, and the chain's parameter slots
    // and flags likewise; the chain's signal state belongs to the audio thread.
    juce::AudioProcessorValueTreeState parameters;
    AudioProcessorDuplicator dspChain;
    // Audio thread (and preparation, which never overlaps it): which key channels have sounded.
    KeyInput keyInput;

    // Shared with other threads: held by state saves and restores, on whichever thread the host
    // or a preset load runs them, around the remainder of the last restored document.
    std::mutex stateRestoreLock;
    DocumentRemainder documentRemainder;

    // Message thread only; clears itself when the editor goes.
    juce::Component::SafePointer<juce::AudioProcessorEditor> presetStateEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HushlineAudioProcessor)
};
