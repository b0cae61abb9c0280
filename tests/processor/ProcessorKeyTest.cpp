// The key input as the processor offers it: a bus of its own in the VST3 and LV2 builds only,
// enabled through the framework's bus API, its channels feeding the units' detectors while the
// gain goes on the main input; without it, the processor's bits are the unkeyed ones.

#include "dsp/ReferenceNrUnit.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "common/AllocationTrap.h"
#include "common/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace ProcessorTestSupport;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int length = 36000;
    using Channels = std::vector<std::vector<float>>;
    using WrapperType = juce::AudioProcessor::WrapperType;

    /** A processor created the way a format's client creates it: the client names its format
        just before, and the processor's buses depend on it. */
    std::unique_ptr<HushlineAudioProcessor> createFor (WrapperType format)
    {
        const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = format;
        juce::AudioProcessor::setTypeOfNextNewPlugin (format);
        auto processor = std::make_unique<HushlineAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
        return processor;
    }

    juce::AudioChannelSet setOf (int channels)
    {
        switch (channels)
        {
            case 0: return juce::AudioChannelSet::disabled();
            case 1: return juce::AudioChannelSet::mono();
            case 2: return juce::AudioChannelSet::stereo();
            default: return juce::AudioChannelSet::discreteChannels (channels);
        }
    }

    juce::AudioProcessor::BusesLayout keyedLayout (int mainIn, int mainOut, int key)
    {
        return { { setOf (mainIn), setOf (key) }, { setOf (mainOut) } };
    }

    /** Hiss under a note that never stops: listening to it, the gate stays open. */
    std::vector<float> sustained (unsigned seed)
    {
        std::vector<float> samples (length);
        juce::Random random (static_cast<juce::int64> (seed));

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.3f * std::sin (static_cast<float> (i) * 0.012f * static_cast<float> (seed))
                + 0.003f * (random.nextFloat() - 0.5f);

        return samples;
    }

    /** Clean notes with pauses between them, over the faint hiss of a clean recording. */
    std::vector<float> notesWithPauses (float toneStep)
    {
        std::vector<float> samples (length, 0.0f);
        juce::Random random (static_cast<juce::int64> (toneStep * 1000.0f));

        for (size_t i = 0; i < samples.size(); ++i)
        {
            samples[i] = 0.0001f * (random.nextFloat() - 0.5f);
            if ((i / 6000) % 2 == 1)
                samples[i] += 0.4f * std::sin (static_cast<float> (i) * toneStep);
        }

        return samples;
    }

    /** Digital silence, as hosts feed a key input nobody routed, up to `firstSound`, then `key`. */
    std::vector<float> silentUntil (std::vector<float> key, size_t firstSound)
    {
        std::fill (key.begin(), key.begin() + static_cast<std::ptrdiff_t> (std::min (firstSound, key.size())), 0.0f);
        return key;
    }

    /** Main channels, then key channels, in one buffer through the processor in blocks. */
    Channels runProcessor (HushlineAudioProcessor& processor, Channels channels)
    {
        juce::MidiBuffer midi;
        std::vector<float*> pointers;

        for (auto& channel : channels)
            pointers.push_back (channel.data());

        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> block (pointers.data(), static_cast<int> (pointers.size()), start,
                                            std::min (blockSize, length - start));
            processor.processBlock (block, midi);
        }

        return channels;
    }

    /** Each main channel through the line-by-line model of a unit whose detector hears the given
        key channel (none: its own input). */
    std::vector<float> throughReference (std::vector<float> channel, const std::vector<float>* key, float threshold,
                                         size_t keyFrom = 0)
    {
        ReferenceNrUnit unit;
        const float initial[6] = { threshold, 0, 0, 0, 0, 0 };
        unit.prepare (static_cast<float> (sampleRate), initial, 3, 0, 0);
        unit.setParameter (0, threshold);

        for (int start = 0; start < length; start += blockSize)
        {
            // The key counts from keyFrom on: the block before it goes through unkeyed.
            const int end = std::min (blockSize, length - start) + start;
            const int split = key != nullptr ? std::clamp (static_cast<int> (keyFrom), start, end) : end;
            float* samples = channel.data();
            unit.processKeyed (nullptr, samples + start, samples + start, samples + start, samples + start, split - start);
            if (split < end)
                unit.processKeyed (key->data() + split, samples + split, samples + split, samples + split, samples + split,
                                   end - split);
        }

        return channel;
    }
}

TEST (ProcessorKey, OnlyTheVst3AndLv2BuildsHaveAKeyBusAndItStartsDisabled)
{
    struct FormatCase
    {
        WrapperType format;
        bool hasKey;
        // The main buses as each format's hosts have always found them.
        bool mainEnabledByDefault;
    };

    // clang-format off
    const FormatCase cases[] {
        { juce::AudioProcessor::wrapperType_VST, false, false },
        { juce::AudioProcessor::wrapperType_Standalone, false, false },
        { juce::AudioProcessor::wrapperType_Undefined, false, false },
        { juce::AudioProcessor::wrapperType_VST3, true, true },
        { juce::AudioProcessor::wrapperType_LV2, true, false },
    };
    // clang-format on

    for (const auto& formatCase : cases)
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (formatCase.format));
        const auto processor = createFor (formatCase.format);
        EXPECT_EQ (processor->wrapperType, formatCase.format);
        ASSERT_EQ (processor->getBusCount (true), formatCase.hasKey ? 2 : 1);
        ASSERT_EQ (processor->getBusCount (false), 1);
        EXPECT_EQ (processor->getBus (true, 0)->isEnabledByDefault(), formatCase.mainEnabledByDefault);
        EXPECT_EQ (processor->getBus (false, 0)->isEnabledByDefault(), formatCase.mainEnabledByDefault);

        if (formatCase.hasKey)
        {
            const auto* key = processor->getBus (true, HushlineAudioProcessor::keyBusIndex);
            EXPECT_EQ (key->getName(), "Key");
            EXPECT_FALSE (key->isEnabledByDefault());
            EXPECT_FALSE (key->isEnabled());
            EXPECT_EQ (key->getDefaultLayout(), juce::AudioChannelSet::stereo());
        }
    }
}

TEST (ProcessorKey, LayoutsWithTheKeyAreMainMonoOrStereoAndAKeyOfAtMostTwoChannels)
{
    struct LayoutCase
    {
        int mainIn, mainOut, key;
        bool admitted;
    };

    // clang-format off
    const LayoutCase cases[] {
        { 2, 2, 0, true }, { 1, 1, 0, true }, { 2, 2, 2, true }, { 2, 2, 1, true }, { 1, 1, 2, true }, { 1, 1, 1, true },
        // Hosts enable the main buses one at a time.
        { 0, 0, 0, true }, { 2, 0, 0, true }, { 0, 1, 2, true },
        { 1, 2, 0, false }, { 2, 1, 2, false }, { 2, 2, 3, false }, { 3, 3, 0, false }, { 6, 6, 2, false },
    };
    // clang-format on

    const auto processor = createFor (juce::AudioProcessor::wrapperType_VST3);

    for (const auto& layoutCase : cases)
    {
        SCOPED_TRACE (std::to_string (layoutCase.mainIn) + " in, " + std::to_string (layoutCase.mainOut) + " out, key "
                      + std::to_string (layoutCase.key));
        EXPECT_EQ (processor->checkBusesLayoutSupported (keyedLayout (layoutCase.mainIn, layoutCase.mainOut, layoutCase.key)),
                   layoutCase.admitted);
    }

    // Without a key the framework's own check stands, which admits anything: the VST2 client's
    // channel list does the refusing there, as it always has.
    const auto withoutKey = createFor (juce::AudioProcessor::wrapperType_VST);
    EXPECT_TRUE (withoutKey->checkBusesLayoutSupported ({ { setOf (1) }, { setOf (2) } }));
}

TEST (ProcessorKey, TheDetectorsFollowTheKeyAndTheGainGoesOnTheMainInput)
{
    struct KeyCase
    {
        const char* name;
        int mainChannels;
        int keyChannels; // 0: the key bus left disabled
        uint32_t connected;
        // For each main channel, the key channel its detector hears, or -1 for its own input.
        int heard[2];
    };

    // clang-format off
    const KeyCase cases[] {
        { "stereo key", 2, 2, 3, { 0, 1 } },
        { "mono key in both", 2, 1, 1, { 0, 0 } },
        { "mono main hears the key's first channel", 1, 2, 3, { 0, -1 } },
        { "mono main, mono key", 1, 1, 1, { 0, -1 } },
        { "key disabled", 2, 0, 3, { -1, -1 } },
        { "key ports unconnected", 2, 2, 0, { -1, -1 } },
        { "first key port unconnected", 2, 2, 2, { 1, 1 } },
        { "second key port unconnected", 2, 2, 1, { 0, 0 } },
    };
    // clang-format on

    constexpr float threshold = 0.6f;
    const Channels main { sustained (1), sustained (2) };
    const Channels key { notesWithPauses (0.03f), notesWithPauses (0.05f) };

    for (const auto& keyCase : cases)
    {
        SCOPED_TRACE (keyCase.name);
        const auto processor = createFor (juce::AudioProcessor::wrapperType_VST3);
        ASSERT_TRUE (processor->setBusesLayout (keyedLayout (keyCase.mainChannels, keyCase.mainChannels, keyCase.keyChannels)));
        processor->setConnectedKeyChannels (keyCase.connected);
        setValue (*processor, ParameterIds::threshold, threshold);
        processor->prepareToPlay (sampleRate, blockSize);

        Channels buffer (main.begin(), main.begin() + keyCase.mainChannels);
        buffer.insert (buffer.end(), key.begin(), key.begin() + keyCase.keyChannels);
        const auto output = runProcessor (*processor, buffer);

        for (int channel = 0; channel < keyCase.mainChannels; ++channel)
        {
            const auto index = static_cast<size_t> (channel);
            const int heard = keyCase.heard[index];
            const auto expected = throughReference (main[index], heard < 0 ? nullptr : &key[static_cast<size_t> (heard)], threshold);
            EXPECT_EQ (output[index], expected) << "channel " << channel;

            // The main signal never pauses: a closing gate was the key's doing.
            EXPECT_EQ (output[index] != main[index], heard >= 0) << "channel " << channel;
        }

        // The key's own channels are only read.
        for (int channel = 0; channel < keyCase.keyChannels; ++channel)
            EXPECT_EQ (output[static_cast<size_t> (keyCase.mainChannels + channel)], key[static_cast<size_t> (channel)]);
    }
}

TEST (ProcessorKey, AKeyChannelCountsFromItsFirstSoundSoAnUnroutedSilentKeyIsNoKey)
{
    struct SoundCase
    {
        const char* name;
        // Where each key channel first sounds; `never` keeps it digital silence throughout.
        size_t firstSound[2];
        // For each main channel, the key channel its detector hears from its first sound, or -1.
        int heard[2];
    };

    constexpr size_t never = length;
    constexpr size_t midBlock = 10007;

    // clang-format off
    const SoundCase cases[] {
        { "silent throughout: the unkeyed bits", { never, never }, { -1, -1 } },
        { "both sound mid-block: keyed from that sample on", { midBlock, midBlock }, { 0, 1 } },
        { "only the second sounds: a mono key for both", { never, 0 }, { 1, 1 } },
        { "only the second, from mid-block", { never, midBlock }, { 1, 1 } },
    };
    // clang-format on

    constexpr float threshold = 0.6f;
    const Channels main { sustained (1), sustained (2) };
    const Channels notes { notesWithPauses (0.03f), notesWithPauses (0.05f) };

    for (const auto& soundCase : cases)
    {
        SCOPED_TRACE (soundCase.name);
        const Channels key { silentUntil (notes[0], soundCase.firstSound[0]), silentUntil (notes[1], soundCase.firstSound[1]) };
        const auto processor = createFor (juce::AudioProcessor::wrapperType_VST3);
        ASSERT_TRUE (processor->setBusesLayout (keyedLayout (2, 2, 2)));
        setValue (*processor, ParameterIds::threshold, threshold);
        processor->prepareToPlay (sampleRate, blockSize);

        const auto output = runProcessor (*processor, { main[0], main[1], key[0], key[1] });

        for (size_t channel = 0; channel < 2; ++channel)
        {
            const int heard = soundCase.heard[channel];
            const auto expected = heard < 0 ? throughReference (main[channel], nullptr, threshold)
                                            : throughReference (main[channel], &key[static_cast<size_t> (heard)], threshold,
                                                                soundCase.firstSound[static_cast<size_t> (heard)]);
            EXPECT_EQ (output[channel], expected) << "channel " << channel;
        }
    }
}

TEST (ProcessorKey, HostBypassPassesTheMainInputWithTheKeyEnabled)
{
    const auto processor = createFor (juce::AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE (processor->setBusesLayout (keyedLayout (2, 2, 2)));
    processor->prepareToPlay (sampleRate, blockSize);

    Channels channels { sustained (1), sustained (2), notesWithPauses (0.03f), notesWithPauses (0.05f) };
    const auto input = channels;
    std::vector<float*> pointers;

    for (auto& channel : channels)
        pointers.push_back (channel.data());

    juce::AudioBuffer<float> block (pointers.data(), 4, blockSize);
    juce::MidiBuffer midi;
    processor->processBlockBypassed (block, midi);

    EXPECT_EQ (channels, input);
    EXPECT_EQ (processor->getDspChain().getUnit (0).getThresholdLevel(), 0.0f) << "the chain did not run";
}

TEST (ProcessorKey, TheKeyedAudioPathAllocatesNothing)
{
    for (const int keyChannels : { 1, 2 })
    {
        const auto processor = createFor (juce::AudioProcessor::wrapperType_VST3);
        ASSERT_TRUE (processor->setBusesLayout (keyedLayout (2, 2, keyChannels)));
        processor->prepareToPlay (sampleRate, 4096);
        juce::AudioBuffer<float> buffer (2 + keyChannels, 4096);
        juce::MidiBuffer midi;
        int blocksThatAllocated = 0;

        for (const int size : { 1, 3, 64, 257, 512, 4096 })
        {
            for (const float onOff : { 1.0f, 0.0f, 1.0f })
            {
                setValue (*processor, ParameterIds::isOn, onOff);
                buffer.setSize (2 + keyChannels, size, false, false, true);

                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.01f * static_cast<float> (channel + 1), size);

                const AllocationTrap::ScopedCount allocations;
                processor->processBlock (buffer, midi);

                if (allocations.getAllocations() + allocations.getReleases() != 0)
                    ++blocksThatAllocated;
            }
        }

        EXPECT_EQ (blocksThatAllocated, 0) << keyChannels << " key channels";
    }
}
