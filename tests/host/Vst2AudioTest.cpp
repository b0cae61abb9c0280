// Audio as a host runs it through processReplacing: the same samples as the processor itself
// gives, and host bypass passing the input while the noise reduction holds its state.

#include "TestSignal.h"
#include "Vst2Effect.h"
#include "Vst2Library.h"

#include "processor/HushlineAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    constexpr float sampleRate = 48000.0f;
    constexpr int blockSize = 512;
    // High enough that the low noise between the notes is turned down.
    constexpr float threshold = 0.8f;
    using Channels = std::vector<std::vector<float>>;

    Channels testSignal (int numChannels, int length)
    {
        Channels channels;

        for (int channel = 0; channel < numChannels; ++channel)
            channels.push_back (gatedToneWithNoise (length, static_cast<std::uint32_t> (channel + 1), 0.03f + 0.04f * static_cast<float> (channel)));

        return channels;
    }

    void useLayout (const Vst2Effect& effect, int numChannels)
    {
        Vst2::VstSpeakerArrangement arrangement {};
        arrangement.type = numChannels == 1 ? 0 : 1;
        arrangement.numChannels = numChannels;
        auto output = arrangement;

        ASSERT_EQ (effect.dispatch (Vst2::effSetSpeakerArrangement, 0, reinterpret_cast<Vst2::VstIntPtr> (&arrangement), &output), 1);
    }

    /** The processor in this process, set up the way the client sets up its own. */
    class ReferenceProcessor
    {
    public:
        explicit ReferenceProcessor (int numChannels)
        {
            const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            processor.enableAllBuses();
            processor.setBusesLayout ({ { set }, { set } });
            processor.getParameters().getParameter ("threshold")->setValueNotifyingHost (threshold);
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        Channels process (Channels channels)
        {
            juce::MidiBuffer midi;
            std::vector<float*> pointers;

            for (auto& channel : channels)
                pointers.push_back (channel.data());

            const auto length = static_cast<int> (channels.front().size());

            for (int start = 0; start < length; start += blockSize)
            {
                juce::AudioBuffer<float> block (pointers.data(), static_cast<int> (pointers.size()), start,
                                                std::min (blockSize, length - start));
                processor.processBlock (block, midi);
            }

            return channels;
        }

    private:
        HushlineAudioProcessor processor;
    };

    void expectIdentical (const Channels& actual, const Channels& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t channel = 0; channel < actual.size(); ++channel)
            for (size_t i = 0; i < actual[channel].size(); ++i)
                ASSERT_EQ (actual[channel][i], expected[channel][i]) << "channel " << channel << ", sample " << i;
    }
}

TEST (Vst2Audio, ProcessReplacingGivesTheProcessorsSamples)
{
    for (const int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (numChannels == 1 ? "mono" : "stereo");
        const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
        ASSERT_TRUE (effect.isValid());
        useLayout (effect, numChannels);
        effect.setParameter (0, threshold);
        effect.start (sampleRate, blockSize);

        const auto input = testSignal (numChannels, 30000);
        ReferenceProcessor reference (numChannels);
        const auto output = effect.process (input, blockSize);

        // The noise reduction really ran: quiet passages came out different from the input.
        EXPECT_NE (output, input);
        expectIdentical (output, reference.process (input));
    }
}

TEST (Vst2Audio, HostBypassPassesTheInputAndResumesFromTheHeldState)
{
    const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());
    useLayout (effect, 2);
    effect.setParameter (0, threshold);
    effect.start (sampleRate, blockSize);
    ReferenceProcessor reference (2);

    // Lengths in whole blocks, and the bypass switched while the gate is mid-release.
    const auto before = testSignal (2, 14 * blockSize);
    const auto during = testSignal (2, 10 * blockSize);
    const auto after = testSignal (2, 20 * blockSize);

    expectIdentical (effect.process (before, blockSize), reference.process (before));

    effect.setBypass (true);
    expectIdentical (effect.process (during, blockSize), during);

    // The reference never saw the bypassed blocks: the units must continue as if they were not there.
    effect.setBypass (false);
    const auto resumed = effect.process (after, blockSize);
    expectIdentical (resumed, reference.process (after));

    // Units that had run through the bypassed blocks would come out of them in another state.
    ReferenceProcessor runThrough (2);
    runThrough.process (before);
    runThrough.process (during);
    EXPECT_NE (runThrough.process (after), resumed);
}

TEST (Vst2Audio, HostBypassIsIndependentOfTheOnOffSwitch)
{
    const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());
    effect.start (sampleRate, blockSize);

    effect.setBypass (true);
    EXPECT_EQ (effect.getParameter (1), 1.0f);
    EXPECT_EQ (effect.dispatchForText (Vst2::effGetParamDisplay, 1), "On");
    effect.setBypass (false);
}

TEST (Vst2Audio, SwitchedOffTheInputPassesUntouchedFromTheFirstSampleOfEveryStart)
{
    const Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());
    useLayout (effect, 2);
    effect.setParameter (0, threshold);
    effect.setParameter (1, 0.0f);

    // Playback starting, stopped and started again, and started again at another rate: the
    // host prepares the plug-in at each.
    const struct
    {
        const char* name;
        float rate;
    } starts[] = { { "first start", sampleRate }, { "restart", sampleRate }, { "restart at a new rate", 44100.0f } };

    for (const auto& start : starts)
    {
        SCOPED_TRACE (start.name);
        if (&start != starts)
            effect.stop();
        effect.start (start.rate, blockSize);

        const auto input = testSignal (2, 8 * blockSize);
        expectIdentical (effect.process (input, blockSize), input);
    }
}
