// The live path of the standalone application: what the device hands in goes through the
// processor as a host's track of the chosen layout would, and out to the outputs. A mono choice
// must sound exactly as the renderer's mono render (one unit, prepared at the device's rate and
// block size), on both outputs.

#include "processor/HushlineAudioProcessor.h"
#include "standalone/LivePlayer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Both the render and the live player process 256-frame blocks, so their block boundaries
    // match. length is 102400 frames, an exact multiple of the block.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int numBlocks = 400;
    constexpr int length = blockSize * numBlocks;

    /** A device that only describes itself: its rate, block size and which inputs are active. */
    class DescribedDevice : public juce::AudioIODevice
    {
    public:
        // open and start do nothing; the test drives the IO callback itself.
        DescribedDevice (juce::BigInteger activeInputs, int announcedBlock)
            : juce::AudioIODevice ("described", "test"), inputs (activeInputs), block (announcedBlock)
        {
        }

        juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
        juce::StringArray getInputChannelNames() override { return { "in 1", "in 2" }; }
        juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
        juce::Array<int> getAvailableBufferSizes() override { return { block }; }
        int getDefaultBufferSize() override { return block; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return block; }
        double getCurrentSampleRate() override { return sampleRate; }
        int getCurrentBitDepth() override { return 32; }
        // 3 sets bits 0 and 1, so both outputs are active.
        juce::BigInteger getActiveOutputChannels() const override { return 3; }
        juce::BigInteger getActiveInputChannels() const override { return inputs; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        juce::BigInteger inputs;
        int block;
    };

    /** Plucks with pauses over a little hiss, different on each channel. */
    std::vector<float> makeSignal (int seed)
    {
        // A fixed seed makes each signal repeatable. t restarts every 24000 frames, half a second:
        // even halves hold a decaying pluck at 110 + seed Hz (111 Hz for seed 1, 112 Hz for seed
        // 2), odd halves only the hiss of at most ±0.001.
        juce::Random random (seed);
        std::vector<float> signal (static_cast<size_t> (length));

        for (size_t i = 0; i < signal.size(); ++i)
        {
            const auto t = static_cast<double> (i % 24000) / sampleRate;
            const auto pluck = (i / 24000) % 2 == 0 ? 0.5 * std::exp (-6.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + seed) * t) : 0.0;
            signal[i] = static_cast<float> (pluck) + 0.002f * (random.nextFloat() - 0.5f);
        }

        return signal;
    }

    /** What the renderer does with a file of these channels: a fresh processor of that layout,
        prepared at the rate and block size, fed block by block. */
    std::vector<std::vector<float>> render (const std::vector<const std::vector<float>*>& channels)
    {
        // Each call builds a fresh processor, so no state carries over from a previous case.
        HushlineAudioProcessor processor;
        // One channel selects mono and anything else stereo; callers pass only one or two
        // channels.
        const auto layout = channels.size() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        EXPECT_TRUE (processor.setBusesLayout ({ { layout }, { layout } }));
        processor.enableAllBuses();
        // The rate and block size are set on the processor before prepareToPlay, as a host would
        // set them.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        std::vector<std::vector<float>> out (channels.size(), std::vector<float> (static_cast<size_t> (length)));
        juce::AudioBuffer<float> block (static_cast<int> (channels.size()), blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockSize)
        {
            for (size_t c = 0; c < channels.size(); ++c)
                block.copyFrom (static_cast<int> (c), 0, channels[c]->data() + start, blockSize);

            // processBlock works in place, with an empty MIDI buffer.
            processor.processBlock (block, midi);

            for (size_t c = 0; c < channels.size(); ++c)
                std::copy_n (block.getReadPointer (static_cast<int> (c)), blockSize, out[c].data() + start);
        }

        return out;
    }

    /** The live player on a described device, fed as the device would: callbacks of the given
        size with the active inputs only. Answers both outputs. */
    std::vector<std::vector<float>> playLive (InputChoice choice, juce::BigInteger activeInputs, int callbackSize,
                                              const std::vector<float>& in1, const std::vector<float>& in2, bool muted = false)
    {
        HushlineAudioProcessor processor;
        LivePlayer player (processor);
        // The choice and mute are set before audioDeviceAboutToStart, which reads the device's
        // rate, block size and active inputs.
        player.setInputChoice (choice);
        player.setInputMuted (muted);

        // The device always announces blockSize, so passing a larger callbackSize feeds callbacks
        // longer than announced.
        DescribedDevice device (activeInputs, blockSize);
        player.audioDeviceAboutToStart (&device);

        std::vector<std::vector<float>> out (2, std::vector<float> (static_cast<size_t> (length)));

        for (int start = 0; start < length; start += callbackSize)
        {
            // Only active inputs are handed in, packed together. With activeInputs 2 the single
            // pointer is input 2, and the player must map it back from the device's active-input
            // mask.
            std::vector<const float*> inputs;

            if (activeInputs[0])
                inputs.push_back (in1.data() + start);

            if (activeInputs[1])
                inputs.push_back (in2.data() + start);

            float* outputs[] = { out[0].data() + start, out[1].data() + start };
            player.audioDeviceIOCallbackWithContext (inputs.data(), static_cast<int> (inputs.size()), outputs, 2, callbackSize, {});
        }

        player.audioDeviceStopped();
        return out;
    }

    // Compares bit for bit with no tolerance, so the live path must match the render exactly.
    bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }
}

TEST (LivePlayer, MonoChoicesPlayTheirInputThroughOneUnitOntoBothOutputsAsTheRendererDoes)
{
    const auto in1 = makeSignal (1);
    const auto in2 = makeSignal (2);
    const std::vector<float> silence (static_cast<size_t> (length), 0.0f);

    struct Case
    {
        const char* name;
        InputChoice choice;
        int activeInputs;
        int callbackSize;
        const std::vector<float>* expectedSource;
    };

    // activeInputs is a bit mask: 3 is both inputs, 2 only input 2, 1 only input 1. The last case
    // chooses an inactive input and expects the render of silence.
    const Case cases[] = {
        { "input 1", InputChoice::input1, 3, blockSize, &in1 },
        { "input 2", InputChoice::input2, 3, blockSize, &in2 },
        { "input 2, the only one connected", InputChoice::input2, 2, blockSize, &in2 },
        { "input 1, in callbacks longer than announced", InputChoice::input1, 3, 4 * blockSize, &in1 },
        { "input 2 when only input 1 is connected", InputChoice::input2, 1, blockSize, &silence },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The expectation is a mono render, and both live outputs are compared with its one
        // channel.
        const auto expected = render ({ c.expectedSource });
        const auto live = playLive (c.choice, c.activeInputs, c.callbackSize, in1, in2);

        EXPECT_TRUE (sameBits (live[0], expected[0]));
        EXPECT_TRUE (sameBits (live[1], expected[0]));
    }
}

TEST (LivePlayer, StereoChoicePlaysBothInputsAsAStereoRender)
{
    const auto in1 = makeSignal (1);
    const auto in2 = makeSignal (2);
    const auto expected = render ({ &in1, &in2 });
    const auto live = playLive (InputChoice::stereo, 3, blockSize, in1, in2);

    EXPECT_TRUE (sameBits (live[0], expected[0]));
    EXPECT_TRUE (sameBits (live[1], expected[1]));
    // The inputs differ in frequency and noise, so equal outputs would mean one channel was copied
    // to both.
    EXPECT_FALSE (sameBits (live[0], live[1]));
}

TEST (LivePlayer, MutedInputPlaysSilenceIntoTheProcessor)
{
    const auto in1 = makeSignal (1);
    const std::vector<float> silence (static_cast<size_t> (length), 0.0f);
    const auto expected = render ({ &silence });
    // in1 is passed as both inputs; the expectation is the processor's render of silence, not a
    // zeroed output.
    const auto live = playLive (InputChoice::input1, 3, blockSize, in1, in1, true);

    EXPECT_TRUE (sameBits (live[0], expected[0]));
    EXPECT_TRUE (sameBits (live[1], expected[0]));
}

TEST (InputChoices, StoredNamesReadBackAndAnythingElseIsInputOne)
{
    for (const auto choice : { InputChoice::input1, InputChoice::input2, InputChoice::stereo })
        EXPECT_EQ (InputChoices::fromText (InputChoices::toText (choice)), choice);

    // Case, spacing and unknown names all fall back to input 1.
    for (const auto* text : { "", "Input2", "input3", "mono", " stereo" })
        EXPECT_EQ (InputChoices::fromText (text), InputChoice::input1) << text;
}
