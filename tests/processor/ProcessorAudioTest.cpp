#include "dsp/AudioProcessorDuplicator.h"
#include "dsp/ReferenceNrUnit.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "common/AllocationTrap.h"
#include "common/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <xmmintrin.h>

using namespace ProcessorTestSupport;

namespace
{
    constexpr double sampleRate = 48000.0;

    // Noise with a tone that starts and stops, so the gate opens and closes.
    std::vector<float> signal (int numSamples, unsigned seed, float toneFrequency)
    {
        std::vector<float> samples (static_cast<size_t> (numSamples));
        juce::Random random (static_cast<juce::int64> (seed));

        for (int i = 0; i < numSamples; ++i)
        {
            const bool playing = (i / 6000) % 2 == 1;
            const float tone = playing ? 0.4f * std::sin (static_cast<float> (i) * toneFrequency) : 0.0f;
            samples[static_cast<size_t> (i)] = tone + 0.003f * (random.nextFloat() - 0.5f);
        }

        return samples;
    }

    void useLayout (HushlineAudioProcessor& processor, int numChannels)
    {
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor.setBusesLayout ({ { set }, { set } }));
        processor.enableAllBuses();
    }

    /** Runs the channels through the processor in blocks; returns what came out. */
    std::vector<std::vector<float>> runProcessor (HushlineAudioProcessor& processor, std::vector<std::vector<float>> channels,
                                                  int blockSize, int from, int to)
    {
        juce::MidiBuffer midi;
        std::vector<float*> pointers;

        for (auto& channel : channels)
            pointers.push_back (channel.data());

        for (int start = from; start < to; start += blockSize)
        {
            const int count = std::min (blockSize, to - start);
            juce::AudioBuffer<float> block (pointers.data(), static_cast<int> (pointers.size()), start, count);
            processor.processBlock (block, midi);
        }

        return channels;
    }

    /** The chain driven by hand, the way the processor is meant to drive it. */
    void runChain (AudioProcessorDuplicator& chain, std::vector<std::vector<float>>& channels, int blockSize, int from, int to)
    {
        for (int start = from; start < to; start += blockSize)
        {
            const int count = std::min (blockSize, to - start);
            float* left = channels[0].data() + start;
            // back() rather than [1]: gcc 12 for Windows takes the guarded index for an overrun.
            float* right = channels.size() > 1 ? channels.back().data() + start : left;
            chain.process (left, right, left, right, count);
        }
    }

    /** One channel through the line-by-line model of a unit, in place as the chain passes it. */
    void runReference (ReferenceNrUnit& unit, std::vector<float>& channel, int blockSize, int from, int to)
    {
        for (int start = from; start < to; start += blockSize)
        {
            float* samples = channel.data() + start;
            unit.process (samples, samples, samples, samples, std::min (blockSize, to - start));
        }
    }

    void prepareChain (AudioProcessorDuplicator& chain, float threshold, bool on, double rate = sampleRate)
    {
        const float initial[6] = { threshold, 0, 0, 0, 0, 0 };
        chain.prepare (static_cast<float> (rate), initial, 3, on ? 0u : FLAG_BYPASS, 0);
        chain.setParameter (0, threshold);
    }

    void expectIdentical (const std::vector<std::vector<float>>& actual, const std::vector<std::vector<float>>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t channel = 0; channel < actual.size(); ++channel)
            for (size_t i = 0; i < actual[channel].size(); ++i)
                ASSERT_EQ (actual[channel][i], expected[channel][i]) << "channel " << channel << ", sample " << i;
    }

    /** One thing a host or a player does to an instance before the preparation a test looks at. */
    struct Step
    {
        enum class Kind
        {
            prepare,
            switchOn,
            switchOff,
            run
        } kind;
        double rate = sampleRate;
        int samples = 0;
    };

    constexpr Step prepareAt (double rate) { return { Step::Kind::prepare, rate, 0 }; }
    constexpr Step switchOn { Step::Kind::switchOn };
    constexpr Step switchOff { Step::Kind::switchOff };
    constexpr Step runFor (int samples) { return { Step::Kind::run, sampleRate, samples }; }

    struct History
    {
        const char* name;
        std::vector<Step> steps;
        double rate; // of the preparation under test
    };

    std::vector<std::vector<float>> stereoSignal (int numSamples, unsigned seed)
    {
        return { signal (numSamples, seed, 0.03f), signal (numSamples, seed + 1, 0.07f) };
    }

    void play (HushlineAudioProcessor& processor, const std::vector<Step>& steps)
    {
        unsigned seed = 10;
        for (const auto& step : steps)
        {
            switch (step.kind)
            {
                case Step::Kind::prepare: processor.prepareToPlay (step.rate, 512); break;
                case Step::Kind::switchOn: setValue (processor, ParameterIds::isOn, 1.0f); break;
                case Step::Kind::switchOff: setValue (processor, ParameterIds::isOn, 0.0f); break;
                case Step::Kind::run: runProcessor (processor, stereoSignal (step.samples, seed += 2), 512, 0, step.samples); break;
            }
        }
    }

    /** The same steps on a chain driven by hand, with the default threshold. */
    void play (AudioProcessorDuplicator& chain, const std::vector<Step>& steps)
    {
        unsigned seed = 10;
        bool on = true;
        for (const auto& step : steps)
        {
            switch (step.kind)
            {
                case Step::Kind::prepare: prepareChain (chain, 0.5f, on, step.rate); break;
                case Step::Kind::switchOn:
                    on = true;
                    chain.setFlags (0);
                    break;
                case Step::Kind::switchOff:
                    on = false;
                    chain.setFlags (FLAG_BYPASS);
                    break;
                case Step::Kind::run:
                {
                    auto channels = stereoSignal (step.samples, seed += 2);
                    runChain (chain, channels, 512, 0, step.samples);
                    break;
                }
            }
        }
    }
}

TEST (ProcessorAudio, ANewInstanceHasNotTouchedItsChain)
{
    HushlineAudioProcessor processor;
    const auto& chain = processor.getDspChain();

    for (size_t unit = 0; unit < 2; ++unit)
    {
        EXPECT_FLOAT_EQ (chain.getUnit (unit).getParameter (0), 0.0f);
        EXPECT_FLOAT_EQ (chain.getUnit (unit).getSampleRate(), 44100.0f);
        EXPECT_EQ (chain.getUnit (unit).getChannelMode(), 3);
    }
}

TEST (ProcessorAudio, StereoIsDryWhileOffAndEachChannelTheReferenceUnitsOutputOnceOn)
{
    constexpr int length = 40000;
    const std::vector<std::vector<float>> input { signal (length, 1, 0.03f), signal (length, 2, 0.07f) };

    HushlineAudioProcessor processor;
    useLayout (processor, 2);
    setValue (processor, ParameterIds::threshold, 0.25f);
    setValue (processor, ParameterIds::isOn, 0.0f);
    processor.prepareToPlay (sampleRate, 512);

    // Off since the start: exactly the dry input.
    auto actual = runProcessor (processor, input, 512, 0, 10000);
    for (size_t channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ (actual[channel][static_cast<size_t> (i)], input[channel][static_cast<size_t> (i)]) << channel << ":" << i;

    // On from sample 10000, and a new threshold from a block boundary later: per channel, the
    // line-by-line model of one unit, which has seen nothing while the effect was off.
    setValue (processor, ParameterIds::isOn, 1.0f);
    actual = runProcessor (processor, actual, 512, 10000, 25000);
    setValue (processor, ParameterIds::threshold, 0.8f);
    actual = runProcessor (processor, actual, 333, 25000, length);

    auto expected = input;
    for (auto& channel : expected)
    {
        ReferenceNrUnit reference;
        const float initial[6] = { 0.25f, 0, 0, 0, 0, 0 };
        reference.prepare (static_cast<float> (sampleRate), initial, 3, FLAG_BYPASS, 0);
        reference.setParameter (0, 0.25f);
        reference.setFlags (0);
        runReference (reference, channel, 512, 10000, 25000);
        reference.setParameter (0, 0.8f);
        runReference (reference, channel, 333, 25000, length);
    }

    ASSERT_NE (actual, input);
    expectIdentical (actual, expected);
}

TEST (ProcessorAudio, MonoUsesTheFirstUnitOnlyAndStereoResumesTheSecondFromItsOldState)
{
    constexpr int length = 30000;
    const std::vector<std::vector<float>> stereoInput { signal (length, 3, 0.02f), signal (length, 4, 0.05f) };

    // High enough that the gate closes on the noise between the notes within the run.
    constexpr float threshold = 0.95f;
    HushlineAudioProcessor processor;
    useLayout (processor, 2);
    setValue (processor, ParameterIds::threshold, threshold);
    processor.prepareToPlay (sampleRate, 256);
    auto actual = runProcessor (processor, stereoInput, 256, 0, 10000);

    useLayout (processor, 1);
    processor.prepareToPlay (sampleRate, 256);
    std::vector<std::vector<float>> monoActual { actual[0] };
    monoActual = runProcessor (processor, monoActual, 256, 10000, 20000);

    useLayout (processor, 2);
    processor.prepareToPlay (sampleRate, 256);
    actual[0] = monoActual[0];
    actual = runProcessor (processor, actual, 256, 20000, length);

    // The left channel runs through one unit all along; the right one's unit sits out the
    // mono stretch, which leaves its right channel as it came, and then carries on.
    auto expected = stereoInput;
    ReferenceNrUnit left, right;
    for (auto* unit : { &left, &right })
    {
        const float initial[6] = { threshold, 0, 0, 0, 0, 0 };
        unit->prepare (static_cast<float> (sampleRate), initial, 3, 0, 0);
        unit->setParameter (0, threshold);
    }

    runReference (left, expected[0], 256, 0, length);
    runReference (right, expected[1], 256, 0, 10000);
    runReference (right, expected[1], 256, 20000, length);

    for (size_t channel = 0; channel < 2; ++channel)
        ASSERT_NE (actual[channel], stereoInput[channel]) << "the gate must be at work on channel " << channel;
    expectIdentical (actual, expected);
}

TEST (ProcessorAudio, PreparingReadsTheCurrentParameters)
{
    HushlineAudioProcessor processor;
    setValue (processor, ParameterIds::threshold, 0.25f);
    processor.prepareToPlay (sampleRate, 512);

    for (size_t unit = 0; unit < 2; ++unit)
    {
        EXPECT_FLOAT_EQ (processor.getDspChain().getUnit (unit).getSampleRate(), 48000.0f);
        EXPECT_FLOAT_EQ (processor.getDspChain().getUnit (unit).getParameter (0), 0.25f);
    }
}

TEST (ProcessorAudio, ProcessingLeavesTheCallersFloatingPointModeAlone)
{
    HushlineAudioProcessor processor;
    useLayout (processor, 2);
    processor.prepareToPlay (sampleRate, 64);
    const auto before = _mm_getcsr();

    auto channels = std::vector<std::vector<float>> { signal (64, 5, 0.1f), signal (64, 6, 0.1f) };
    runProcessor (processor, channels, 64, 0, 64);

    EXPECT_EQ (_mm_getcsr(), before);
}

TEST (ProcessorAudio, TheAudioPathAllocatesNothing)
{
    constexpr int longest = 4096;

    for (const int numChannels : { 1, 2 })
    {
        HushlineAudioProcessor processor;
        useLayout (processor, numChannels);
        processor.prepareToPlay (sampleRate, longest);
        juce::AudioBuffer<float> buffer (numChannels, longest);
        juce::MidiBuffer midi;
        int blocksThatAllocated = 0;

        // Sizes around the boundaries of the unit's four-sample lanes, its 256-sample fade and
        // the host's usual blocks, each once steadily on, once switching off (fading out, then
        // passing through) and once switching back on (fading in).
        for (const int size : { 1, 2, 3, 63, 64, 65, 255, 256, 257, 511, 512, 513, 4095, 4096 })
        {
            for (const float onOff : { 1.0f, 0.0f, 1.0f })
            {
                setValue (processor, ParameterIds::isOn, onOff);
                buffer.setSize (numChannels, size, false, false, true);

                for (int channel = 0; channel < numChannels; ++channel)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.01f, size);

                const AllocationTrap::ScopedCount allocations;
                processor.processBlock (buffer, midi);

                if (allocations.getAllocations() + allocations.getReleases() != 0)
                    ++blocksThatAllocated;
            }
        }

        EXPECT_EQ (blocksThatAllocated, 0) << numChannels << " channels";
    }
}

TEST (ProcessorAudio, ADecayIntoTheSubnormalRangeNeverComesOutSubnormal)
{
    // Processed and fading samples only: in pass-through the input is copied as it is.
    constexpr int blockSize = 128;
    HushlineAudioProcessor processor;
    useLayout (processor, 2);
    setValue (processor, ParameterIds::threshold, 0.0f); // no reduction: the tiny signal passes at unity
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float level = 1.0e-30f;
    int subnormalOutputs = 0;

    for (int block = 0; block < 1000; ++block)
    {
        // Switched off and straight back on: one block fades out, the next fades in.
        if (block % 50 == 25)
            setValue (processor, ParameterIds::isOn, 0.0f);
        if (block % 50 == 26)
            setValue (processor, ParameterIds::isOn, 1.0f);

        for (int i = 0; i < blockSize; ++i)
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, i, level * (i % 2 == 0 ? 1.0f : -1.0f));

            level = std::max (level * 0.99f, 1.0e-44f);
        }

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (std::fpclassify (buffer.getSample (channel, i)) == FP_SUBNORMAL)
                    ++subnormalOutputs;
    }

    ASSERT_LT (level, 1.0e-38f) << "the signal must have reached the subnormal range";
    EXPECT_EQ (subnormalOutputs, 0);
}

// A host prepares at every start of playback and at a new sample rate. Switched off, the
// player hears the dry input from the first sample: no fade of the processed signal first.
TEST (ProcessorAudio, PreparedWhileSwitchedOffTheInputPassesFromTheFirstSample)
{
    const History histories[] = {
        { "a new instance", { switchOff }, sampleRate },
        { "off, prepared again", { switchOff, prepareAt (sampleRate), runFor (5000) }, sampleRate },
        { "off, prepared again at a new rate", { switchOff, prepareAt (sampleRate), runFor (5000) }, 44100.0 },
        { "switched off just before", { prepareAt (sampleRate), runFor (20000), switchOff }, sampleRate },
    };

    for (const auto& history : histories)
    {
        SCOPED_TRACE (history.name);
        HushlineAudioProcessor processor;
        useLayout (processor, 2);
        play (processor, history.steps);

        processor.prepareToPlay (history.rate, 512);
        const auto input = stereoSignal (4000, 1);
        expectIdentical (runProcessor (processor, input, 512, 0, 4000), input);
    }
}

// Switched on, a preparation leaves the units as they were: flag word 0 and no transition.
TEST (ProcessorAudio, PreparedWhileSwitchedOnTheChainCarriesOnAsBefore)
{
    const History histories[] = {
        { "a new instance", {}, sampleRate },
        { "processing, prepared again at a new rate", { prepareAt (sampleRate), runFor (20000) }, 44100.0 },
        { "switched off and on again just before",
          { prepareAt (sampleRate), runFor (20000), switchOff, runFor (1000), switchOn, runFor (100) },
          sampleRate },
    };

    for (const auto& history : histories)
    {
        SCOPED_TRACE (history.name);
        HushlineAudioProcessor processor;
        useLayout (processor, 2);
        play (processor, history.steps);
        processor.prepareToPlay (history.rate, 512);

        // The chain prepared as the processor always prepared it while on: flag word 0, then the
        // on state again, which changes nothing.
        AudioProcessorDuplicator chain;
        play (chain, history.steps);
        const float initial[6] = { 0.5f, 0, 0, 0, 0, 0 };
        chain.prepare (static_cast<float> (history.rate), initial, 3, 0, 0);
        chain.setParameter (0, 0.5f);
        chain.setFlags (0);

        const auto input = stereoSignal (20000, 1);
        auto expected = input;
        runChain (chain, expected, 512, 0, 20000);
        expectIdentical (runProcessor (processor, input, 512, 0, 20000), expected);
    }
}

namespace
{
    /** Prepares the processor from inside the value's listeners, ahead of the processor's own:
        the framework stores a new value before it calls the listeners, and calls the one added
        last first, so the preparation reads the new value while the processor's listener has
        not yet passed it to the chain, as when another thread prepares in between. */
    class PreparesBeforeTheProcessorHears : private juce::AudioProcessorValueTreeState::Listener
    {
    public:
        PreparesBeforeTheProcessorHears (HushlineAudioProcessor& processorIn, const char* parameterIdIn)
            : processor (processorIn), parameterId (parameterIdIn)
        {
            processor.getParameters().addParameterListener (parameterId, this);
        }

        ~PreparesBeforeTheProcessorHears() override { processor.getParameters().removeParameterListener (parameterId, this); }

    private:
        void parameterChanged (const juce::String&, float) override { processor.prepareToPlay (sampleRate, 512); }

        HushlineAudioProcessor& processor;
        const char* parameterId;
    };
}

// Switched on while passing the input through, and prepared between the value's store and its
// listener: the output fades in as if the preparation had come after the switch.
TEST (ProcessorAudio, PreparedBetweenTheSwitchOnAndItsListenerTheEffectFadesIn)
{
    const History histories[] = {
        { "prepared switched off", { switchOff, prepareAt (sampleRate), runFor (3000) }, sampleRate },
        { "switched off and faded out", { prepareAt (sampleRate), runFor (20000), switchOff, runFor (3000) }, sampleRate },
    };

    for (const auto& history : histories)
    {
        SCOPED_TRACE (history.name);
        HushlineAudioProcessor processor;
        useLayout (processor, 2);
        play (processor, history.steps);

        {
            const PreparesBeforeTheProcessorHears interleaving (processor, ParameterIds::isOn);
            setValue (processor, ParameterIds::isOn, 1.0f);
        }

        // The order the processor expects: the switch reaches the chain, then the preparation.
        AudioProcessorDuplicator chain;
        play (chain, history.steps);
        chain.setFlags (0);
        prepareChain (chain, 0.5f, true);

        const auto input = stereoSignal (20000, 1);
        auto expected = input;
        runChain (chain, expected, 512, 0, 20000);
        const auto output = runProcessor (processor, input, 512, 0, 20000);
        expectIdentical (output, expected);
        EXPECT_NE (output, input) << "the effect is on";
    }
}

TEST (ProcessorAudio, PublishesEachBlocksLowestGainOverTheUnitsThatRanAndOneWhenNothingIsHeldDown)
{
    constexpr int blockSize = 256;
    constexpr float threshold = 0.95f;
    const auto input = stereoSignal (60000, 30);

    struct Stretch
    {
        const char* name;
        int numChannels;
        bool on;
        bool hostBypassed;
        int from, to;
    };
    // clang-format off
    const Stretch stretches[] = {
        { "stereo, on",               2, true,  false, 0,     18000 },
        { "stereo, switched off",     2, false, false, 18000, 24000 },
        { "stereo, on again",         2, true,  false, 24000, 30000 },
        { "stereo, bypassed by host", 2, true,  true,  30000, 36000 },
        { "mono, on",                 1, true,  false, 36000, 48000 },
        { "stereo, on after mono",    2, true,  false, 48000, 60000 },
    };
    // clang-format on

    HushlineAudioProcessor processor;
    useLayout (processor, 2);
    setValue (processor, ParameterIds::threshold, threshold);
    processor.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (processor.getLowestGain(), 1.0f) << "before the first block";

    ReferenceNrUnit left, right;
    for (auto* unit : { &left, &right })
    {
        const float initial[6] = { threshold, 0, 0, 0, 0, 0 };
        unit->prepare (static_cast<float> (sampleRate), initial, 3, 0, 0);
        unit->setParameter (0, threshold);
    }

    auto channels = input;
    auto expected = input;
    juce::MidiBuffer midi;
    int closedBlocks = 0, openBlocks = 0, betweenBlocks = 0;

    for (const auto& stretch : stretches)
    {
        SCOPED_TRACE (stretch.name);

        if (stretch.numChannels != processor.getTotalNumInputChannels())
        {
            useLayout (processor, stretch.numChannels);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        setValue (processor, ParameterIds::isOn, stretch.on ? 1.0f : 0.0f);
        for (auto* unit : { &left, &right })
            unit->setFlags (stretch.on ? 0u : FLAG_BYPASS);

        for (int start = stretch.from; start < stretch.to; start += blockSize)
        {
            const int count = std::min (blockSize, stretch.to - start);
            float* pointers[] = { channels[0].data(), channels[1].data() };
            juce::AudioBuffer<float> block (pointers, stretch.numChannels, start, count);

            float expectedGain = 1.0f;
            if (stretch.hostBypassed)
            {
                processor.processBlockBypassed (block, midi);
            }
            else
            {
                processor.processBlock (block, midi);
                runReference (left, expected[0], count, start, start + count);
                expectedGain = left.getLowestGain();
                if (stretch.numChannels == 2)
                {
                    runReference (right, expected[1], count, start, start + count);
                    expectedGain = std::min (expectedGain, right.getLowestGain());
                }
            }

            ASSERT_EQ (processor.getLowestGain(), expectedGain) << "block at sample " << start;
            closedBlocks += expectedGain < 0.1f ? 1 : 0;
            openBlocks += expectedGain == 1.0f ? 1 : 0;
            betweenBlocks += expectedGain >= 0.1f && expectedGain < 1.0f ? 1 : 0;
        }
    }

    // The signal has to take the gate through every state for the comparison to mean much.
    EXPECT_GT (closedBlocks, 10);
    EXPECT_GT (openBlocks, 10);
    EXPECT_GT (betweenBlocks, 5);

    processor.releaseResources();
    EXPECT_EQ (processor.getLowestGain(), 1.0f) << "after playback stopped";
}
