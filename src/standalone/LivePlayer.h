#pragma once

#include "standalone/InputChoice.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Plays the processor live on the audio device: the chosen input (or both as a stereo pair)
    through the processor, and a mono result sent to every output.

    A mono choice prepares the processor with its mono layout, as a host with a mono track does,
    so the live sound is what the renderer makes of a mono file at the same block size. The device
    may hand blocks longer than it announced; they are played in announced-size pieces.
*/
class LivePlayer : public juce::AudioIODeviceCallback
{
public:
    explicit LivePlayer (juce::AudioProcessor& processorToPlay);
    ~LivePlayer() override;

    /** Message thread, while this is not an audio callback of a running device (the owner
        removes it and adds it again, which prepares the processor anew). */
    void setInputChoice (InputChoice newChoice) noexcept { choice = newChoice; }
    InputChoice getInputChoice() const noexcept { return choice; }

    /** Any thread: silence in place of the input, against a howling feedback loop. */
    void setInputMuted (bool shouldBeMuted) noexcept { inputMuted = shouldBeMuted; }

    /** Any thread: whether the device has called back since the last call; tells a running
        device from one that stands still. */
    bool takeCallbackSeen() noexcept { return callbackSeen.exchange (false); }

    // The device's threads.
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;

private:
    void playPiece (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int offset,
                    int numSamples);

    /** Where a device channel arrives among the callback's inputs, -1 when it is not active. */
    static int callbackIndexOf (const juce::BigInteger& activeChannels, int deviceChannel);

    juce::AudioProcessor& processor;

    // Message thread, read by the audio thread only between preparations.
    InputChoice choice = InputChoices::initial;

    // Shared with other threads.
    std::atomic<bool> inputMuted { true };
    std::atomic<bool> callbackSeen { false };

    // Set at preparation, then owned by the audio thread.
    juce::AudioBuffer<float> work;
    juce::MidiBuffer noMidi;
    int maximumBlock = 0;
    int leftSource = -1;
    int rightSource = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LivePlayer)
};
