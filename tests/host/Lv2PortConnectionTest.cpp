// The LV2 build driven the way a bare LV2 host drives it: the library loaded by hand, one instance
// with the few features the framework requires, and the audio ports, all declared optional,
// connected, left unconnected, disconnected and reconnected in every pattern between blocks (the
// key's ports, unconnected in the first tests, are no key there; the last test connects them).
// What comes out of each connected output is compared with the noise-reduction chain fed what the
// connected inputs carried and silence for the unconnected ones. The threshold arrives as hosts
// send it, in the event sequence of the first block.

#include "TestSignal.h"

#include "common/ModuleAssertions.h"

#include "dsp/AudioProcessorDuplicator.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    constexpr float defaultThreshold = 0.5f;
    // High enough that the chain audibly closes on the test signal's noise at every rate.
    constexpr float threshold = 0.8f;
    constexpr int numChannels = 2;
    using Channels = std::array<std::vector<float>, numChannels>;

    // Which audio ports the host connects for a block, one bit each.
    enum Connection : unsigned
    {
        input1 = 1,
        input2 = 2,
        output1 = 4,
        output2 = 8,
        everyPort = 15
    };

    constexpr bool isInputConnected (unsigned connected, int channel) { return (connected & (input1 << channel)) != 0; }
    constexpr bool isOutputConnected (unsigned connected, int channel) { return (connected & (output1 << channel)) != 0; }

    struct Block
    {
        uint32_t numSamples;
        unsigned connected;
    };

    /** One option a host announces: its key, the atom type it chose and the value's bytes. */
    struct Announcement
    {
        const char* key;
        const char* type;
        std::vector<uint8_t> value;
    };

    template <typename Value>
    Announcement announce (const char* key, const char* type, Value value)
    {
        std::vector<uint8_t> bytes (sizeof (Value));
        std::memcpy (bytes.data(), &value, sizeof (Value));
        return { key, type, std::move (bytes) };
    }

    Announcement maxBlockLength (int32_t length)
    {
        return announce (LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, length);
    }

    struct Scenario
    {
        std::string name;
        double sampleRate;
        std::vector<Announcement> announced;
        // The maximum block length as the framework takes it from the announcements (a fraction
        // cut off). A longer block breaks the host's promise, which the framework's assertion
        // reports in the build that keeps assertions.
        uint32_t announcedMaximum;
        // The longest block processed whole while a port is unconnected, worked out by hand from
        // the announcements: the longest announced length, rounded up, and never less than 8192.
        uint32_t wholeBlockLength;
        bool effectOn;
        std::vector<Block> blocks;
    };

    void PrintTo (const Scenario& scenario, std::ostream* stream)
    {
        *stream << scenario.name;
    }

    std::string readFile (const std::string& path)
    {
        std::ifstream file (path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    /** The bundle as a host reads it: the binary named by manifest.ttl, and from dsp.ttl each
        port's index by its symbol and the threshold parameter's URI. */
    struct Bundle
    {
        std::string binaryPath;
        std::map<std::string, uint32_t> portIndices;
        std::string thresholdUri;

        static Bundle read (const std::string& folder)
        {
            Bundle bundle;
            std::smatch match;
            const auto manifest = readFile (folder + "/manifest.ttl");

            if (std::regex_search (manifest, match, std::regex (R"(lv2:binary <([^>]+)>)")))
                bundle.binaryPath = folder + "/" + match[1].str();

            const auto description = readFile (folder + "/dsp.ttl");
            std::smatch prefix, parameter;

            if (std::regex_search (description, prefix, std::regex (R"(@prefix plug:\s+<([^>]+)>)"))
                && std::regex_search (description, parameter, std::regex (R"pattern(plug:(\S+)\s+a lv2:Parameter ;\s+rdfs:label "Threshold")pattern")))
                bundle.thresholdUri = prefix[1].str() + parameter[1].str();

            // Ports are listed as "[ ... ] , [ ... ]", each with its index and symbol in some order.
            const std::regex portPattern (R"(\[([^\[\]]*)\])");
            const std::regex indexPattern (R"(lv2:index (\d+))");
            const std::regex symbolPattern (R"pattern(lv2:symbol "([^"]+)")pattern");

            for (std::sregex_iterator port (description.begin(), description.end(), portPattern), end; port != end; ++port)
            {
                const auto body = (*port)[1].str();
                std::smatch index, symbol;

                if (std::regex_search (body, index, indexPattern) && std::regex_search (body, symbol, symbolPattern))
                    bundle.portIndices[symbol[1].str()] = static_cast<uint32_t> (std::stoul (index[1].str()));
            }

            return bundle;
        }
    };

    class UridMap
    {
    public:
        LV2_URID map (const char* uri)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            const auto found = std::find (uris.begin(), uris.end(), uri);

            if (found != uris.end())
                return static_cast<LV2_URID> (found - uris.begin() + 1);

            uris.emplace_back (uri);
            return static_cast<LV2_URID> (uris.size());
        }

        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

    private:
        std::mutex mutex;
        std::vector<std::string> uris;
    };

    /** What a bare host hands instantiate(): the URID map, the options with the block lengths it
        promises, and the promise itself (bounded block length), which the framework requires. */
    class HostFeatures
    {
    public:
        explicit HostFeatures (std::vector<Announcement> announcedIn) : announced (std::move (announcedIn))
        {
            for (const auto& announcement : announced)
                options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (announcement.key),
                                     static_cast<uint32_t> (announcement.value.size()), urids.map (announcement.type),
                                     announcement.value.data() });

            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
            features[1].data = options.data();
        }

        const LV2_Feature* const* get() const { return pointers.data(); }

        UridMap urids;

    private:
        const std::vector<Announcement> announced;
        std::vector<LV2_Options_Option> options;
        std::array<LV2_Feature, 3> features { { { LV2_URID__map, &urids.feature },
                                                { LV2_OPTIONS__options, nullptr },
                                                { LV2_BUF_SIZE__boundedBlockLength, nullptr } } };
        std::array<const LV2_Feature*, 4> pointers { { &features[0], &features[1], &features[2], nullptr } };
    };

    /** The event sequence the plug-in reads, and room for the one it writes. */
    class EventPorts
    {
    public:
        EventPorts (UridMap& urids, const std::string& thresholdUriIn)
            : chunkType (urids.map (LV2_ATOM__Chunk)),
              patchSet (urids.map (LV2_PATCH__Set)),
              patchProperty (urids.map (LV2_PATCH__property)),
              patchValue (urids.map (LV2_PATCH__value)),
              thresholdUri (urids.map (thresholdUriIn.c_str()))
        {
            lv2_atom_forge_init (&forge, &urids.feature);
        }

        /** Holds a change of the threshold, or nothing. */
        LV2_Atom_Sequence* getInput (std::optional<float> newThreshold)
        {
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (uint64_t));
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);

            if (newThreshold.has_value())
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, patchSet);
                lv2_atom_forge_key (&forge, patchProperty);
                lv2_atom_forge_urid (&forge, thresholdUri);
                lv2_atom_forge_key (&forge, patchValue);
                lv2_atom_forge_float (&forge, *newThreshold);
                lv2_atom_forge_pop (&forge, &object);
            }

            lv2_atom_forge_pop (&forge, &sequence);
            return reinterpret_cast<LV2_Atom_Sequence*> (input.data());
        }

        LV2_Atom_Sequence* getOutput()
        {
            // Before every block the host offers the whole buffer again, as a chunk.
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
            sequence->atom = { static_cast<uint32_t> (output.size() * sizeof (uint64_t) - sizeof (LV2_Atom)), chunkType };
            return sequence;
        }

    private:
        LV2_URID chunkType, patchSet, patchProperty, patchValue, thresholdUri;
        LV2_Atom_Forge forge {};
        std::vector<uint64_t> input = std::vector<uint64_t> (512);
        std::vector<uint64_t> output = std::vector<uint64_t> (8192);
    };

    testing::AssertionResult sameSamples (const std::vector<float>& actual, const std::vector<float>& expected)
    {
        if (actual.size() != expected.size())
            return testing::AssertionFailure() << actual.size() << " samples instead of " << expected.size();

        const auto differ = std::mismatch (actual.begin(), actual.end(), expected.begin());

        if (differ.first != actual.end())
            return testing::AssertionFailure() << "sample " << (differ.first - actual.begin()) << " is " << *differ.first
                                               << " instead of " << *differ.second;

        return testing::AssertionSuccess();
    }

    bool isSilent (const std::vector<float>& samples)
    {
        return std::all_of (samples.begin(), samples.end(), [] (float sample) { return sample == 0.0f; });
    }

    /** The noise-reduction chain set up as the plug-in's processor sets it up, and then given
        the threshold the host sends. */
    class ReferenceChain
    {
    public:
        ReferenceChain (double sampleRate, bool effectOnIn) : effectOn (effectOnIn)
        {
            const float initialParameters[6] = { defaultThreshold, 0, 0, 0, 0, 0 };
            chain.prepare (static_cast<float> (sampleRate), initialParameters, 3, 0, 0);
            chain.setParameter (0, defaultThreshold);
            chain.setFlags (0);
            chain.setParameter (0, threshold);
        }

        /** The first numProcessed samples through the chain (or untouched, with the effect off),
            the rest silence. */
        Channels process (Channels channels, uint32_t numProcessed)
        {
            if (effectOn)
                chain.process (channels[0].data(), channels[1].data(), channels[0].data(), channels[1].data(),
                               static_cast<int> (numProcessed));

            for (auto& channel : channels)
                std::fill (channel.begin() + numProcessed, channel.end(), 0.0f);

            return channels;
        }

        /** The whole block through the chain with its detectors on the key (none when null). */
        Channels processKeyed (Channels channels, const float* keyLeft, const float* keyRight)
        {
            chain.processKeyed (keyLeft, keyRight, channels[0].data(), channels[1].data(), channels[0].data(),
                                channels[1].data(), static_cast<int> (channels[0].size()));
            return channels;
        }

        /** Samples [from, to) of the block through the chain in place, its detectors on the key
            channels given for the same samples (none when null). */
        void processKeyedPart (Channels& channels, size_t from, size_t to, const float* keyLeft, const float* keyRight)
        {
            chain.processKeyed (keyLeft, keyRight, channels[0].data() + from, channels[1].data() + from,
                                channels[0].data() + from, channels[1].data() + from, static_cast<int> (to - from));
        }

    private:
        AudioProcessorDuplicator chain;
        bool effectOn;
    };

    std::string connectionName (unsigned connected)
    {
        std::string name;

        for (int channel = 0; channel < numChannels; ++channel)
            name += (isInputConnected (connected, channel) ? "In" : "NoIn") + std::to_string (channel + 1);

        for (int channel = 0; channel < numChannels; ++channel)
            name += (isOutputConnected (connected, channel) ? "Out" : "NoOut") + std::to_string (channel + 1);

        return name;
    }

    std::vector<Scenario> scenarios()
    {
        std::vector<Scenario> result;

        // Every combination of connected and unconnected ports, kept for the whole run. The chain
        // first closes on the signal's noise some 10000 samples in.
        // clang-format off
        for (unsigned connected = 0; connected <= everyPort; ++connected)
            result.push_back ({ connectionName (connected), 48000.0, { maxBlockLength (4096) }, 4096, 8192, true,
                                { { 512, connected }, { 512, connected }, { 4096, connected }, { 4096, connected },
                                  { 4096, connected }, { 300, connected } } });
        // clang-format on

        // Ports connected, disconnected (to null) and reconnected from one block to the next, at
        // several rates and block lengths, the effect on and off.
        // clang-format off
        const std::vector<Block> changing { { 4096, everyPort }, { 64, 0 }, { 1, input1 | output2 },
                                            { 4096, input2 | output1 | output2 }, { 512, everyPort },
                                            { 256, input1 | input2 | output1 }, { 7, output1 | output2 },
                                            { 4096, input1 | output1 }, { 4096, everyPort } };
        // clang-format on
        result.push_back ({ "ChangingAt44100", 44100.0, { maxBlockLength (4096) }, 4096, 8192, true, changing });
        result.push_back ({ "ChangingAt96000", 96000.0, { maxBlockLength (4096) }, 4096, 8192, true, changing });
        result.push_back ({ "ChangingWithTheEffectOff", 48000.0, { maxBlockLength (4096) }, 4096, 8192, false, changing });

        // Blocks longer than the host announced: the framework copes with those while every port
        // is connected; with one unconnected the scratch covers its minimum length and the rest
        // of each connected output is silence.
        // clang-format off
        result.push_back ({ "LongerBlocksThanAnnounced", 44100.0, { maxBlockLength (64) }, 64, 8192, true,
                            { { 64, everyPort }, { 4096, input1 | output1 }, { 10000, everyPort },
                              { 10000, input1 | output1 | output2 }, { 10000, input2 | output2 },
                              { 64, everyPort } } });
        // clang-format on

        // Every block within the announced length is processed whole, whichever numeric type the
        // host announced it in. A host that announces a nominal length beyond its maximum and then
        // runs such blocks breaks its promise, and still gets them processed whole.
        // clang-format off
        const std::vector<Block> upTo16384 { { 512, everyPort }, { 12000, input1 | output1 | output2 },
                                             { 16384, input2 | output1 | output2 }, { 16384, output1 } };
        const std::vector<Block> upTo12000 { { 512, everyPort }, { 12000, input1 | output1 | output2 },
                                             { 12000, input2 | output1 } };
        // clang-format on
        const struct
        {
            const char* name;
            std::vector<Announcement> announced;
            uint32_t announcedMaximum;
            uint32_t wholeBlockLength;
            const std::vector<Block>& blocks;
        } announcements[] = {
            { "AnnouncedAsInt", { maxBlockLength (16384) }, 16384, 16384, upTo16384 },
            { "AnnouncedAsLong", { announce (LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Long, int64_t { 16384 }) }, 16384, 16384, upTo16384 },
            { "AnnouncedAsFloat", { announce (LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Float, 16384.0f) }, 16384, 16384, upTo16384 },
            { "AnnouncedAsDouble", { announce (LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Double, 16384.0) }, 16384, 16384, upTo16384 },
            { "AnnouncedAsAFraction", { announce (LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Float, 12000.5f) }, 12000, 12001, upTo12000 },
            { "NominalLongerThanMaximum",
              { maxBlockLength (4096), announce (LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, int32_t { 12000 }) },
              4096,
              12000,
              upTo12000 },
            { "NominalAsFloat",
              { maxBlockLength (512), announce (LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Float, 16384.0f) },
              512,
              16384,
              upTo16384 },
        };

        for (const auto& announcement : announcements)
            result.push_back ({ announcement.name, 48000.0, announcement.announced, announcement.announcedMaximum,
                                announcement.wholeBlockLength, true, announcement.blocks });

        return result;
    }
}

class Lv2PortConnection : public testing::TestWithParam<Scenario>
{
protected:
    static void SetUpTestSuite()
    {
        bundle = Bundle::read (STILLWAVE_LV2_BUNDLE_PATH);

        // The library stays loaded for the whole run: its framework keeps threads of its own.
        if (auto* library = dlopen (bundle.binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL))
            if (auto* getDescriptor = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor")))
                descriptor = getDescriptor (0);
    }

    static uint32_t portIndex (const char* symbol)
    {
        const auto found = bundle.portIndices.find (symbol);
        return found != bundle.portIndices.end() ? found->second : std::numeric_limits<uint32_t>::max();
    }

    /** An instance, switched on or off and activated; deactivated and cleaned up when it goes. */
    class ActiveInstance
    {
    public:
        ActiveInstance (double sampleRate, HostFeatures& features, bool effectOn)
            : handle (descriptor->instantiate (descriptor, sampleRate, STILLWAVE_LV2_BUNDLE_PATH, features.get())),
              enabled (effectOn ? 1.0f : 0.0f)
        {
            if (handle == nullptr)
                return;

            descriptor->connect_port (handle, portIndex ("enabled"), &enabled);
            descriptor->activate (handle);
        }

        ~ActiveInstance()
        {
            if (handle == nullptr)
                return;

            descriptor->deactivate (handle);
            descriptor->cleanup (handle);
        }

        ActiveInstance (const ActiveInstance&) = delete;
        ActiveInstance& operator= (const ActiveInstance&) = delete;

        const LV2_Handle handle;

    private:
        float enabled;
    };

    static inline Bundle bundle;
    static inline const LV2_Descriptor* descriptor = nullptr;
};

TEST_P (Lv2PortConnection, ConnectedOutputsCarryTheChainsOutputOfTheConnectedInputs)
{
    ASSERT_NE (descriptor, nullptr) << dlerror();
    const auto& scenario = GetParam();

    const std::array<uint32_t, numChannels> inputPorts { portIndex ("audio_in_1"), portIndex ("audio_in_2") };
    const std::array<uint32_t, numChannels> outputPorts { portIndex ("audio_out_1"), portIndex ("audio_out_2") };

    HostFeatures features (scenario.announced);
    const ActiveInstance active (scenario.sampleRate, features, scenario.effectOn);
    auto* const instance = active.handle;
    ASSERT_NE (instance, nullptr);

    ASSERT_FALSE (bundle.thresholdUri.empty());
    EventPorts events (features.urids, bundle.thresholdUri);

    const auto totalLength = std::accumulate (scenario.blocks.begin(), scenario.blocks.end(), 0u,
                                              [] (uint32_t sum, const Block& block) { return sum + block.numSamples; });
    const Channels signal { gatedToneWithNoise (static_cast<int> (totalLength), 1, 0.03f),
                            gatedToneWithNoise (static_cast<int> (totalLength), 2, 0.07f) };

    ReferenceChain reference (scenario.sampleRate, scenario.effectOn);
    unsigned previouslyConnected = 0;
    uint32_t start = 0;
    bool anyOutputDiffersFromItsInput = false;

    for (size_t blockIndex = 0; blockIndex < scenario.blocks.size(); ++blockIndex)
    {
        const auto& block = scenario.blocks[blockIndex];
        SCOPED_TRACE ("block " + std::to_string (blockIndex) + ", " + connectionName (block.connected));

        // Fresh buffers for every block, so that every connected port is connected anew; a port
        // that was connected and is not now is connected to null, and one never connected is
        // never mentioned.
        Channels inputs, outputs, effectiveInputs;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto first = signal[static_cast<size_t> (channel)].begin() + start;
            inputs[static_cast<size_t> (channel)].assign (first, first + block.numSamples);
            outputs[static_cast<size_t> (channel)].assign (block.numSamples, 12345.0f);
            effectiveInputs[static_cast<size_t> (channel)] = isInputConnected (block.connected, channel)
                ? inputs[static_cast<size_t> (channel)]
                : std::vector<float> (block.numSamples, 0.0f);
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto index = static_cast<size_t> (channel);

            if (isInputConnected (block.connected, channel))
                descriptor->connect_port (instance, inputPorts[index], inputs[index].data());
            else if (isInputConnected (previouslyConnected, channel))
                descriptor->connect_port (instance, inputPorts[index], nullptr);

            if (isOutputConnected (block.connected, channel))
                descriptor->connect_port (instance, outputPorts[index], outputs[index].data());
            else if (isOutputConnected (previouslyConnected, channel))
                descriptor->connect_port (instance, outputPorts[index], nullptr);
        }

        descriptor->connect_port (instance, portIndex ("in"), events.getInput (blockIndex == 0 ? std::optional<float> (threshold) : std::nullopt));
        descriptor->connect_port (instance, portIndex ("out"), events.getOutput());
        // The framework inside the plug-in asserts when the host runs a longer block than it promised.
        ModuleAssertions::expectFrameworkAssertion (block.numSamples > scenario.announcedMaximum, "juce_LV2_Client.cpp",
                                                    [&] { descriptor->run (instance, block.numSamples); });

        const bool everyPortConnected = block.connected == everyPort;
        const auto numProcessed = everyPortConnected ? block.numSamples : std::min (block.numSamples, scenario.wholeBlockLength);
        const auto expected = reference.process (effectiveInputs, numProcessed);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto index = static_cast<size_t> (channel);
            const auto first = signal[index].begin() + start;
            EXPECT_TRUE (std::equal (first, first + block.numSamples, inputs[index].begin())) << "input " << channel + 1;

            if (! isOutputConnected (block.connected, channel))
                continue;

            EXPECT_TRUE (sameSamples (outputs[index], expected[index])) << "output " << channel + 1;

            if (! isInputConnected (block.connected, channel))
                EXPECT_TRUE (isSilent (outputs[index])) << "output " << channel + 1 << " of silence";
            else
                anyOutputDiffersFromItsInput = anyOutputDiffersFromItsInput || outputs[index] != inputs[index];
        }

        previouslyConnected = block.connected;
        start += block.numSamples;
    }


    // The comparison means something only if the chain changed what it was given.
    // clang-format off
    const bool anyInputReachesAnOutput = std::any_of (scenario.blocks.begin(), scenario.blocks.end(), [] (const Block& block)
    {
        return (isInputConnected (block.connected, 0) && isOutputConnected (block.connected, 0))
               || (isInputConnected (block.connected, 1) && isOutputConnected (block.connected, 1));
    });
    // clang-format on

    if (scenario.effectOn && anyInputReachesAnOutput)
    {
        EXPECT_TRUE (anyOutputDiffersFromItsInput);
    }
}

namespace
{
    std::string scenarioName (const testing::TestParamInfo<Scenario>& scenario)
    {
        return scenario.param.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Patterns, Lv2PortConnection, testing::ValuesIn (scenarios()), scenarioName);

namespace
{
    // Which of the key's two ports the host connects for a block, one bit each.
    enum KeyConnection : unsigned
    {
        noKey = 0,
        key1 = 1,
        key2 = 2,
        bothKeys = 3
    };

    struct KeyBlock
    {
        uint32_t numSamples;
        unsigned keyConnected;
    };
}

TEST_F (Lv2PortConnection, ConnectedKeyPortsFeedTheDetectorsAndUnconnectedOnesAreNoKey)
{
    ASSERT_NE (descriptor, nullptr) << dlerror();

    // Every pattern, changing from one block to the next: both ports a stereo key, one of them a
    // mono key for both channels, neither no key at all (not a silent one). The last blocks are
    // longer than announced and than the scratch, and still processed whole: the main ports are
    // the host's.
    // clang-format off
    const KeyBlock blocks[] { { 4096, noKey }, { 4096, bothKeys }, { 4096, bothKeys }, { 4096, key1 }, { 4096, key1 },
                              { 512, noKey }, { 4096, key2 }, { 4096, key2 }, { 1, bothKeys }, { 4096, bothKeys },
                              { 4096, noKey }, { 4096, bothKeys }, { 10000, key1 }, { 10000, noKey } };
    // clang-format on
    const uint32_t inputPorts[] { portIndex ("audio_in_1"), portIndex ("audio_in_2") };
    const uint32_t keyPorts[] { portIndex ("audio_in_3"), portIndex ("audio_in_4") };
    const uint32_t outputPorts[] { portIndex ("audio_out_1"), portIndex ("audio_out_2") };

    constexpr double sampleRate = 48000.0;
    HostFeatures features ({ maxBlockLength (4096) });
    const ActiveInstance active (sampleRate, features, true);
    auto* const instance = active.handle;
    ASSERT_NE (instance, nullptr);
    EventPorts events (features.urids, bundle.thresholdUri);

    const auto totalLength = std::accumulate (std::begin (blocks), std::end (blocks), 0u,
                                              [] (uint32_t sum, const KeyBlock& block) { return sum + block.numSamples; });
    // The main signal is hiss under a note that never stops; the key's notes pause.
    Channels main { gatedToneWithNoise (static_cast<int> (totalLength), 1, 0.0f),
                    gatedToneWithNoise (static_cast<int> (totalLength), 2, 0.0f) };
    for (auto& channel : main)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] += 0.3f * std::sin (static_cast<float> (i) * 0.013f);
    const Channels key { gatedToneWithNoise (static_cast<int> (totalLength), 3, 0.05f),
                         gatedToneWithNoise (static_cast<int> (totalLength), 4, 0.09f) };

    ReferenceChain reference (sampleRate, true);
    unsigned previouslyConnected = noKey;
    uint32_t start = 0;
    bool gatedByTheKey = false;

    for (size_t blockIndex = 0; blockIndex < std::size (blocks); ++blockIndex)
    {
        const auto& block = blocks[blockIndex];
        SCOPED_TRACE ("block " + std::to_string (blockIndex) + ", key ports " + std::to_string (block.keyConnected));
        Channels inputs, keys, outputs;

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            inputs[channel].assign (main[channel].begin() + start, main[channel].begin() + start + block.numSamples);
            keys[channel].assign (key[channel].begin() + start, key[channel].begin() + start + block.numSamples);
            outputs[channel].assign (block.numSamples, 12345.0f);
            descriptor->connect_port (instance, inputPorts[channel], inputs[channel].data());
            descriptor->connect_port (instance, outputPorts[channel], outputs[channel].data());

            if ((block.keyConnected & (1u << channel)) != 0)
                descriptor->connect_port (instance, keyPorts[channel], keys[channel].data());
            else if ((previouslyConnected & (1u << channel)) != 0)
                descriptor->connect_port (instance, keyPorts[channel], nullptr);
        }

        descriptor->connect_port (instance, portIndex ("in"), events.getInput (blockIndex == 0 ? std::optional<float> (threshold) : std::nullopt));
        descriptor->connect_port (instance, portIndex ("out"), events.getOutput());
        ModuleAssertions::expectFrameworkAssertion (block.numSamples > 4096, "juce_LV2_Client.cpp",
                                                    [&] { descriptor->run (instance, block.numSamples); });

        const float* keyLeft = nullptr;
        const float* keyRight = nullptr;
        if (block.keyConnected == bothKeys)
            keyLeft = keys[0].data(), keyRight = keys[1].data();
        else if (block.keyConnected != noKey)
            keyLeft = keyRight = keys[block.keyConnected == key1 ? 0 : 1].data();

        const auto expected = reference.processKeyed (inputs, keyLeft, keyRight);

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            EXPECT_TRUE (sameSamples (outputs[channel], expected[channel])) << "output " << channel + 1;
            // A gate that closes on a signal that never pauses was keyed.
            gatedByTheKey = gatedByTheKey || outputs[channel] != inputs[channel];
        }

        previouslyConnected = block.keyConnected;
        start += block.numSamples;
    }

    EXPECT_TRUE (gatedByTheKey);
}

TEST_F (Lv2PortConnection, KeyPortsFedSilenceAreNoKeyUntilTheKeySounds)
{
    ASSERT_NE (descriptor, nullptr) << dlerror();

    // Hosts that connect every port give a key nobody routed one shared silent buffer. The gate
    // then listens to the main input, until the key's first sound, from which sample on it
    // follows the key.
    constexpr uint32_t blockLength = 4096;
    constexpr uint32_t silentBlocks = 3;
    constexpr uint32_t numBlocks = silentBlocks + 8;
    constexpr size_t firstSound = 1000;
    const uint32_t inputPorts[] { portIndex ("audio_in_1"), portIndex ("audio_in_2") };
    const uint32_t keyPorts[] { portIndex ("audio_in_3"), portIndex ("audio_in_4") };
    const uint32_t outputPorts[] { portIndex ("audio_out_1"), portIndex ("audio_out_2") };

    constexpr double sampleRate = 48000.0;
    HostFeatures features ({ maxBlockLength (blockLength) });
    const ActiveInstance active (sampleRate, features, true);
    auto* const instance = active.handle;
    ASSERT_NE (instance, nullptr);
    EventPorts events (features.urids, bundle.thresholdUri);

    ReferenceChain reference (sampleRate, true);
    std::vector<float> silence (blockLength, 0.0f);
    // A quiet key: the hiss of a clean recording with nothing played.
    const auto sounding = gatedToneWithNoise (static_cast<int> (blockLength * numBlocks), 5, 0.0f);
    bool followedTheKey = false;

    for (uint32_t blockIndex = 0; blockIndex < numBlocks; ++blockIndex)
    {
        SCOPED_TRACE ("block " + std::to_string (blockIndex));
        Channels inputs, outputs;
        // Silence until the key's first sound, in the middle of a block, then the key's hiss.
        const size_t keyFrom = blockIndex < silentBlocks ? blockLength : blockIndex == silentBlocks ? firstSound
                                                                                                    : 0;
        std::vector<float> key = silence;
        const auto blockStart = sounding.begin() + static_cast<std::ptrdiff_t> (blockIndex * blockLength);
        std::copy (blockStart + static_cast<std::ptrdiff_t> (std::min<size_t> (keyFrom, blockLength)),
                   blockStart + blockLength, key.begin() + static_cast<std::ptrdiff_t> (std::min<size_t> (keyFrom, blockLength)));

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            inputs[channel] = gatedToneWithNoise (static_cast<int> (blockLength), static_cast<uint32_t> (blockIndex * 2 + channel + 1), 0.0f);
            for (size_t i = 0; i < blockLength; ++i)
                inputs[channel][i] += 0.3f * std::sin (static_cast<float> (i) * 0.013f);
            outputs[channel].assign (blockLength, 12345.0f);
            descriptor->connect_port (instance, inputPorts[channel], inputs[channel].data());
            descriptor->connect_port (instance, outputPorts[channel], outputs[channel].data());
        }

        // The key on the first port; the second keeps the silent buffer throughout.
        descriptor->connect_port (instance, keyPorts[0], key.data());
        descriptor->connect_port (instance, keyPorts[1], silence.data());
        descriptor->connect_port (instance, portIndex ("in"), events.getInput (blockIndex == 0 ? std::optional<float> (threshold) : std::nullopt));
        descriptor->connect_port (instance, portIndex ("out"), events.getOutput());
        descriptor->run (instance, blockLength);

        auto expected = inputs;
        reference.processKeyedPart (expected, 0, keyFrom, nullptr, nullptr);
        if (keyFrom < blockLength)
            reference.processKeyedPart (expected, keyFrom, blockLength, key.data() + keyFrom, key.data() + keyFrom);

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            EXPECT_TRUE (sameSamples (outputs[channel], expected[channel])) << "output " << channel + 1;
            followedTheKey = followedTheKey || (keyFrom < blockLength && outputs[channel] != inputs[channel]);
        }
    }

    EXPECT_TRUE (followedTheKey) << "the gate never closed on the quiet key";
}
