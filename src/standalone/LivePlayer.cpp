#include "standalone/LivePlayer.h"

LivePlayer::LivePlayer (juce::AudioProcessor& processorToPlay)
    : processor (processorToPlay)
{
}

LivePlayer::~LivePlayer() = default;

int LivePlayer::callbackIndexOf (const juce::BigInteger& activeChannels, int deviceChannel)
{
    if (! activeChannels[deviceChannel])
        return -1;

    // The callback hands the active channels alone, in the device's order.
    int index = 0;

    for (int channel = 0; channel < deviceChannel; ++channel)
        if (activeChannels[channel])
            ++index;

    return index;
}

void LivePlayer::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // Called with the device stopped, on the thread that starts it: the processor is idle.
    const auto sampleRate = device->getCurrentSampleRate();
    maximumBlock = juce::jmax (1, device->getCurrentBufferSizeSamples());

    const auto active = device->getActiveInputChannels();
    const bool mono = choice != InputChoice::stereo;
    leftSource = callbackIndexOf (active, choice == InputChoice::input2 ? 1 : 0);
    rightSource = mono ? -1 : callbackIndexOf (active, 1);

    const auto layout = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.releaseResources();
    processor.setBusesLayout ({ { layout }, { layout } });
    processor.enableAllBuses();
    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlock);
    processor.prepareToPlay (sampleRate, maximumBlock);

    work.setSize (layout.size(), maximumBlock);
    work.clear();
}

void LivePlayer::audioDeviceStopped()
{
    processor.releaseResources();
}

void LivePlayer::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                   int numOutputs, int numSamples,
                                                   const juce::AudioIODeviceCallbackContext&)
{
    // Audio thread: no allocation, no lock.
    callbackSeen.store (true, std::memory_order_relaxed);

    for (int offset = 0; offset < numSamples; offset += maximumBlock)
        playPiece (inputs, numInputs, outputs, numOutputs, offset, juce::jmin (maximumBlock, numSamples - offset));
}

void LivePlayer::playPiece (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                            int offset, int numSamples)
{
    const bool muted = inputMuted.load (std::memory_order_relaxed);
    const int numChannels = work.getNumChannels();

    const auto fill = [&] (int channel, int source) {
        if (! muted && source >= 0 && source < numInputs && inputs[source] != nullptr)
            juce::FloatVectorOperations::copy (work.getWritePointer (channel), inputs[source] + offset, numSamples);
        else
            juce::FloatVectorOperations::clear (work.getWritePointer (channel), numSamples);
    };

    fill (0, leftSource);

    if (numChannels > 1)
        fill (1, rightSource);

    // A view of the work buffer's channels, at the piece's length: the framework keeps up to 32
    // channel pointers inside the buffer object, so making it allocates nothing.
    juce::AudioBuffer<float> piece (work.getArrayOfWritePointers(), numChannels, numSamples);
    noMidi.clear();
    processor.processBlock (piece, noMidi);

    // Mono goes to every output; a stereo pair to the first two, and the rest stay silent.
    for (int output = 0; output < numOutputs; ++output)
    {
        if (outputs[output] == nullptr)
            continue;

        const int channel = numChannels == 1 ? 0 : output;

        if (channel < numChannels)
            juce::FloatVectorOperations::copy (outputs[output] + offset, work.getReadPointer (channel), numSamples);
        else
            juce::FloatVectorOperations::clear (outputs[output] + offset, numSamples);
    }
}
