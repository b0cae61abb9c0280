// The VST3 and LV2 builds as hosts load them, through the framework's own hosting: the same
// identity, the same two parameters, mono and stereo only, the same samples as the noise
// reduction driven the processor's way (with the key input off, and with it on and fed), and
// state that survives a round trip.

#include "TestSignal.h"

#include "common/AllocationTrap.h"
#include "common/MessageLoop.h"
#include "common/ModuleAssertions.h"

#include "dsp/ReferenceNrUnit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    using Channels = std::vector<std::vector<float>>;

    struct HostedFormat
    {
        const char* name;
        std::unique_ptr<juce::AudioPluginFormat> (*createFormat)();
        juce::String (*findPlugin) (juce::AudioPluginFormat&);
        // The library inside this build's bundle.
        const char* library;
        // LV2 ports are fixed when the plug-in is described, so that build offers stereo alone.
        bool offersMono;
        // The framework's LV2 host does not read a version from the plug-in's description.
        const char* scannedVersion;
        // The LV2 host counts every input port the description lists, the key's two among them;
        // the VST3 host counts the buses active by default, the main one.
        int scannedInputs;
    };

    /** Points "~" at an empty folder for as long as it lives. */
    class ScopedEmptyHome
    {
    public:
        ScopedEmptyHome()
        {
            if (const char* home = std::getenv ("HOME"))
                previousHome = home;

            folder.createDirectory();
            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedEmptyHome()
        {
            if (previousHome.has_value())
                setenv ("HOME", previousHome->c_str(), 1);
            else
                unsetenv ("HOME");
        }

        ScopedEmptyHome (const ScopedEmptyHome&) = delete;
        ScopedEmptyHome& operator= (const ScopedEmptyHome&) = delete;

    private:
        const juce::File folder { STILLWAVE_TEST_EMPTY_HOME };
        std::optional<std::string> previousHome;
    };

    std::unique_ptr<juce::AudioPluginFormat> createVst3() { return std::make_unique<juce::VST3PluginFormat>(); }

    // The LV2 format loads ~/.lv2 as it starts, where an installed copy of the plug-in would
    // shadow the one this build produced; it starts with a home that holds nothing.
    std::unique_ptr<juce::AudioPluginFormat> createLv2()
    {
        const ScopedEmptyHome emptyHome;
        return std::make_unique<juce::LV2PluginFormat>();
    }

    juce::String vst3Bundle (juce::AudioPluginFormat&) { return STILLWAVE_VST3_BUNDLE_PATH; }

    // Hosts keep it in their sessions, so it never changes.
    constexpr const char* ourLv2Uri = "https://orvane.audio/plugins/stillwave";

    // LV2 plug-ins are found by URI in the folders searched; the format does not read LV2_PATH,
    // so the search is pointed at this build's artefacts. It answers with every plug-in the format
    // knows, the system's (in /usr/lib/lv2) among them; ours is picked out by its URI.
    juce::String lv2Uri (juce::AudioPluginFormat& format)
    {
        const juce::FileSearchPath folder (juce::File (STILLWAVE_LV2_BUNDLE_PATH).getParentDirectory().getFullPathName());
        return format.searchPathsForPlugins (folder, true).contains (ourLv2Uri) ? ourLv2Uri : "";
    }

    /** Whether the process has loaded this build's library of the format. The LV2 format finds a
        plug-in by URI in the system's folders before it looks in the build's, so an installed
        copy of ours there would be tested instead; this says so. */
    testing::AssertionResult loadedFromThisBuild (const char* library)
    {
        auto* handle = ::dlopen (library, RTLD_NOW | RTLD_NOLOAD);

        if (handle == nullptr)
            return testing::AssertionFailure() << "the plug-in was not loaded from " << library
                                               << " (is a copy of it installed system-wide?)";

        ::dlclose (handle);
        return testing::AssertionSuccess();
    }

    // Names the format in test listings instead of the bytes of the struct.
    void PrintTo (const HostedFormat& format, std::ostream* stream)
    {
        *stream << format.name;
    }

    const HostedFormat hostedFormats[] { { "VST3", createVst3, vst3Bundle, STILLWAVE_VST3_LIBRARY_PATH, true, "1.0.0", 2 },
                                         { "LV2", createLv2, lv2Uri, STILLWAVE_LV2_LIBRARY_PATH, false, "", 4 } };

    /** What the effect, switched on, makes of the channels: each through the line-by-line model
        of one noise-reduction unit, in blocks of the host's size. */
    Channels throughChain (Channels channels, float threshold)
    {
        for (auto& channel : channels)
        {
            ReferenceNrUnit unit;
            const float initialParameters[6] = { threshold, 0, 0, 0, 0, 0 };
            unit.prepare (static_cast<float> (sampleRate), initialParameters, 3, 0, 0);
            unit.setParameter (0, threshold);
            const auto length = static_cast<int> (channel.size());

            for (int start = 0; start < length; start += blockSize)
            {
                float* samples = channel.data() + start;
                unit.process (samples, samples, samples, samples, std::min (blockSize, length - start));
            }
        }

        return channels;
    }

    Channels throughPlugin (juce::AudioPluginInstance& plugin, Channels channels)
    {
        std::vector<float*> pointers;

        for (auto& channel : channels)
            pointers.push_back (channel.data());

        juce::MidiBuffer midi;
        const auto length = static_cast<int> (channels.front().size());

        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> block (pointers.data(), static_cast<int> (pointers.size()), start,
                                            std::min (blockSize, length - start));
            plugin.processBlock (block, midi);
        }

        return channels;
    }

    /** Tones with pauses over hiss, each channel its own noise and pitch. */
    Channels tonesWithPauses (int numChannels, std::uint32_t firstSeed, float firstToneStep, float toneStepPerChannel)
    {
        Channels channels;

        for (int channel = 0; channel < numChannels; ++channel)
            channels.push_back (gatedToneWithNoise (30000, firstSeed + static_cast<std::uint32_t> (channel),
                                                    firstToneStep + toneStepPerChannel * static_cast<float> (channel)));

        return channels;
    }

    Channels testSignal (int numChannels) { return tonesWithPauses (numChannels, 1, 0.03f, 0.04f); }

    /** The plug-in's own parameters, without the host-bypass parameter a format may add. */
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> result;

        for (auto* parameter : plugin.getParameters())
            if (parameter != plugin.getBypassParameter())
                result.add (parameter);

        return result;
    }

    // Hosts may list parameters in their own order (the LV2 host sorts them by URI), so the tests
    // find them by name.
    juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const char* name)
    {
        for (auto* parameter : ownParameters (plugin))
            if (parameter->getName (64) == name)
                return *parameter;

        throw std::runtime_error (std::string ("no parameter named ") + name);
    }

    constexpr const char* thresholdName = "Threshold";
    constexpr const char* isOnName = "ON/OFF";

    // Both builds have a key input beside the main one, disabled unless a test enables it.
    constexpr int keyBus = 1;

    juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output,
                                              const juce::AudioChannelSet& key = juce::AudioChannelSet::disabled())
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (input);
        result.inputBuses.add (key);
        result.outputBuses.add (output);
        return result;
    }

    /** What the effect, switched on, makes of the main channels with its detectors fed from the
        key's channels (a mono key feeds every channel's), through the line-by-line model. */
    Channels throughKeyedChain (Channels channels, const Channels& key, float threshold)
    {
        for (size_t channel = 0; channel < channels.size(); ++channel)
        {
            ReferenceNrUnit unit;
            const float initialParameters[6] = { threshold, 0, 0, 0, 0, 0 };
            unit.prepare (static_cast<float> (sampleRate), initialParameters, 3, 0, 0);
            unit.setParameter (0, threshold);
            const auto& detected = key[std::min (channel, key.size() - 1)];
            const auto length = static_cast<int> (channels[channel].size());

            for (int start = 0; start < length; start += blockSize)
            {
                float* samples = channels[channel].data() + start;
                unit.processKeyed (detected.data() + start, samples, samples, samples, samples,
                                   std::min (blockSize, length - start));
            }
        }

        return channels;
    }

    /** A main signal that never pauses (a held low note over hiss) and, for the key, the clean
        notes it came from, with pauses between them: only a gate that listens to the key closes. */
    Channels sustainedMain (int numChannels)
    {
        Channels channels;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            // No tone step: the hiss alone, under a note that never stops.
            auto signal = gatedToneWithNoise (30000, static_cast<std::uint32_t> (channel + 11), 0.0f);

            for (size_t i = 0; i < signal.size(); ++i)
                signal[i] += 0.3f * std::sin (static_cast<float> (i) * 0.011f * static_cast<float> (channel + 1));

            channels.push_back (std::move (signal));
        }

        return channels;
    }

    Channels cleanKey (int numChannels) { return tonesWithPauses (numChannels, 21, 0.05f, 0.02f); }
}

class PluginFormatHost : public testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        format = GetParam().createFormat();
        const auto identifier = GetParam().findPlugin (*format);
        ASSERT_TRUE (identifier.isNotEmpty());
        ASSERT_FALSE (identifier.contains (";")) << identifier;

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, identifier);
        ASSERT_EQ (found.size(), 1) << identifier;
        description = *found.getFirst();
    }

    std::unique_ptr<juce::AudioPluginInstance> createPlugin() const
    {
        juce::String error;
        auto plugin = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;

        // The framework's LV2 host starts with its buses disabled and would then leave the audio
        // ports unconnected; these tests compare audio, so they connect every port (the Lv2Bundle
        // tests below keep the ports as that host leaves them).
        if (plugin != nullptr)
        {
            plugin->enableAllBuses();
            EXPECT_EQ (plugin->getBusCount (true), 2);
            EXPECT_EQ (plugin->getBus (true, keyBus)->getName(), "Key");
            EXPECT_TRUE (plugin->getBus (true, keyBus)->enable (false));
            EXPECT_TRUE (loadedFromThisBuild (GetParam().library));
        }

        return plugin;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

TEST_P (PluginFormatHost, ScanShowsTheIdentity)
{
    EXPECT_EQ (description.name, "Stillwave");
    EXPECT_EQ (description.manufacturerName, "Orvane Audio");
    EXPECT_EQ (description.version, GetParam().scannedVersion);
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, GetParam().scannedInputs);
    EXPECT_EQ (description.numOutputChannels, 2);

    const auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Stillwave");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_P (PluginFormatHost, TwoParametersWithTheProcessorsNamesDefaultsAndTexts)
{
    const auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (ownParameters (*plugin).size(), 2);

    auto* threshold = &parameterNamed (*plugin, thresholdName);
    auto* isOn = &parameterNamed (*plugin, isOnName);

    EXPECT_EQ (threshold->getLabel(), "");
    EXPECT_EQ (isOn->getLabel(), "");

    EXPECT_FLOAT_EQ (threshold->getValue(), 0.5f);
    EXPECT_FLOAT_EQ (isOn->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (threshold->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (isOn->getDefaultValue(), 1.0f);

    EXPECT_EQ (isOn->getText (1.0f, 64), "On");
    EXPECT_EQ (isOn->getText (0.0f, 64), "Off");
    EXPECT_TRUE (threshold->isAutomatable());
    EXPECT_TRUE (isOn->isAutomatable());
}

TEST_P (PluginFormatHost, OnlyMonoAndStereoLayoutsAreAdmitted)
{
    const auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_EQ (plugin->checkBusesLayoutSupported (layout (mono, mono)), GetParam().offersMono);
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (stereo, stereo)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (mono, stereo)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (stereo, mono)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::create5point1(),
                                                             juce::AudioChannelSet::create5point1())));

    // The key beside them: mono or stereo where the format lets a host choose, never more.
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (stereo, stereo, stereo)));
    EXPECT_EQ (plugin->checkBusesLayoutSupported (layout (stereo, stereo, mono)), GetParam().offersMono);
    EXPECT_EQ (plugin->checkBusesLayoutSupported (layout (mono, mono, stereo)), GetParam().offersMono);
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (stereo, stereo, juce::AudioChannelSet::create5point1())));
}

TEST_P (PluginFormatHost, TheKeyDrivesTheGateOnTheMainInput)
{
    // Each case: the main input's channels, the key's, and through them the chain of line-by-line
    // models, whose detectors hear the key (a mono key in both) and whose gain goes on the main.
    struct KeyCase
    {
        const char* name;
        int mainChannels;
        int keyChannels;
    };

    constexpr float threshold = 0.6f;
    const KeyCase cases[] { { "stereo key", 2, 2 }, { "mono key", 2, 1 }, { "mono main, stereo key", 1, 2 } };

    for (const auto& keyCase : cases)
    {
        const bool needsMono = keyCase.mainChannels == 1 || keyCase.keyChannels == 1;

        if (needsMono && ! GetParam().offersMono)
            continue;

        SCOPED_TRACE (keyCase.name);
        const auto plugin = createPlugin();
        ASSERT_NE (plugin, nullptr);

        const auto setOf = [] (int channels) {
            return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        };
        const auto main = setOf (keyCase.mainChannels);
        ASSERT_TRUE (plugin->setBusesLayout (layout (main, main, setOf (keyCase.keyChannels))));
        ASSERT_TRUE (plugin->getBus (true, keyBus)->isEnabled());
        parameterNamed (*plugin, thresholdName).setValueNotifyingHost (threshold);
        plugin->prepareToPlay (sampleRate, blockSize);

        const auto input = sustainedMain (keyCase.mainChannels);
        const auto key = cleanKey (keyCase.keyChannels);
        Channels buffer = input;
        buffer.insert (buffer.end(), key.begin(), key.end());
        auto output = throughPlugin (*plugin, buffer);
        plugin->releaseResources();
        output.resize (input.size());

        const auto expected = throughKeyedChain (input, key, threshold);
        EXPECT_EQ (output, expected);
        // The main signal never pauses: listening to itself the gate would not close.
        EXPECT_NE (expected, throughChain (input, threshold));
    }
}

TEST_P (PluginFormatHost, ProcessesTheSameSamplesAsTheChain)
{
    constexpr float threshold = 0.8f;

    for (const int numChannels : { 1, 2 })
    {
        if (numChannels == 1 && ! GetParam().offersMono)
            continue;

        SCOPED_TRACE (numChannels == 1 ? "mono" : "stereo");
        const auto plugin = createPlugin();
        ASSERT_NE (plugin, nullptr);

        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (plugin->setBusesLayout (layout (set, set)));
        parameterNamed (*plugin, thresholdName).setValueNotifyingHost (threshold);
        plugin->prepareToPlay (sampleRate, blockSize);

        const auto input = testSignal (numChannels);
        const auto output = throughPlugin (*plugin, input);
        plugin->releaseResources();

        EXPECT_NE (output, input);
        EXPECT_EQ (output, throughChain (input, threshold));
    }
}

TEST_P (PluginFormatHost, StateSurvivesARoundTrip)
{
    // Parameter changes and restored states reach an LV2 plug-in in its audio callback, so each
    // instance runs a block before it is asked.
    const auto runOneBlock = [] (juce::AudioPluginInstance& plugin) {
        plugin.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (block, midi);
        plugin.releaseResources();
    };

    const auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, thresholdName).setValueNotifyingHost (0.25f);
    parameterNamed (*plugin, isOnName).setValueNotifyingHost (0.0f);
    runOneBlock (*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    const auto restored = createPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    runOneBlock (*restored);

    EXPECT_FLOAT_EQ (parameterNamed (*restored, thresholdName).getValue(), 0.25f);
    EXPECT_FLOAT_EQ (parameterNamed (*restored, isOnName).getValue(), 0.0f);
    EXPECT_EQ (parameterNamed (*restored, isOnName).getCurrentValueAsText(), "Off");
}

TEST_P (PluginFormatHost, AutomationOnTheAudioThreadAllocatesNothing)
{
    // VST3 hosts queue the changes for the next block; LV2 hosts write them to control ports.
    // Either way the plug-in applies them on the audio thread, inside the counted region.
    const auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->setBusesLayout (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    plugin->prepareToPlay (sampleRate, blockSize);
    auto& threshold = parameterNamed (*plugin, thresholdName);
    auto& isOn = parameterNamed (*plugin, isOnName);

    int64_t allocations = 0;
    int64_t releases = 0;

    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        // The first block with changes on a new thread gives the loaded library its
        // thread-local storage, which the dynamic loader allocates: once in the thread's life.
        block.clear();
        threshold.setValue (0.4f);
        plugin->processBlock (block, midi);

        for (int i = 0; i < 400; ++i)
        {
            block.clear();
            // The framework's VST3 host gathers its buffer pointers anew for every block.
            const AllocationTrap::ScopedCount count (AllocationTrap::Scope::loadedLibrariesOnly);
            threshold.setValue (static_cast<float> (i % 100) / 100.0f);
            isOn.setValue ((i / 3) % 2 == 0 ? 1.0f : 0.0f);
            plugin->processBlock (block, midi);
            allocations += count.getAllocations();
            releases += count.getReleases();
        }
    });

    audio.join();
    plugin->releaseResources();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (releases, 0);
}

TEST_P (PluginFormatHost, TheWindowOpensAtItsSizeClosesAndOpensAgain)
{
    const auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening == 0 ? "first opening" : "reopened");
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // The host's window takes the size the plug-in's view asks for, once the view is attached.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return editor->getWidth() == 400 && editor->getHeight() == 474; }))
            << editor->getWidth() << " x " << editor->getHeight();

        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_TRUE (drainMessageQueue());
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    }
}

TEST_P (PluginFormatHost, HostBypassPassesTheInputAndProcessingResumesAfterwards)
{
    const auto plugin = createPlugin();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr) << "the format offers hosts a bypass";

    constexpr float threshold = 0.8f;
    parameterNamed (*plugin, thresholdName).setValueNotifyingHost (threshold);
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto input = testSignal (2);
    const auto half = static_cast<int> (input.front().size()) / 2 / blockSize * blockSize;
    Channels firstHalf, secondHalf;

    for (const auto& channel : input)
    {
        firstHalf.emplace_back (channel.begin(), channel.begin() + half);
        secondHalf.emplace_back (channel.begin() + half, channel.end());
    }

    bypass->setValueNotifyingHost (1.0f);
    EXPECT_EQ (throughPlugin (*plugin, firstHalf), firstHalf);

    // Bypassed, the noise reduction was not run at all: taken off bypass it carries on as a
    // chain that never saw the first half.
    bypass->setValueNotifyingHost (0.0f);
    const auto resumed = throughPlugin (*plugin, secondHalf);
    EXPECT_NE (resumed, secondHalf);
    EXPECT_EQ (resumed, throughChain (secondHalf, threshold));
}

namespace
{
    std::string formatName (const testing::TestParamInfo<HostedFormat>& format)
    {
        return format.param.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, PluginFormatHost, testing::ValuesIn (hostedFormats), formatName);

namespace
{
    /** The LV2 build as the framework's host creates it, its buses left as that host leaves them:
        disabled, so that every audio port, each declared optional, stays unconnected. */
    class Lv2AsHostedByTheFramework
    {
    public:
        Lv2AsHostedByTheFramework()
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, lv2Uri (*format));

            if (found.size() == 1)
            {
                juce::String error;
                plugin = format->createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
                EXPECT_TRUE (plugin == nullptr || loadedFromThisBuild (STILLWAVE_LV2_LIBRARY_PATH));
            }
        }

        const std::unique_ptr<juce::AudioPluginFormat> format = createLv2();
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
}

TEST (Lv2Bundle, ProcessesWithTheAudioPortsTheHostLeavesUnconnected)
{
    Lv2AsHostedByTheFramework hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    auto& plugin = *hosted.plugin;
    const auto signal = testSignal (2);

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const int preparedSize : { 1, 64, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, prepared for " + juce::String (preparedSize));
            plugin.prepareToPlay (rate, preparedSize);
            ASSERT_FALSE (plugin.getBus (true, 0)->isEnabled());
            ASSERT_FALSE (plugin.getBus (false, 0)->isEnabled());

            // Blocks of the prepared size, then one longer than it (and, from the largest, longer
            // than any scratch the plug-in keeps for unconnected ports).
            int start = 0;

            for (const int size : { preparedSize, preparedSize, preparedSize, 4 * preparedSize + 3 })
            {
                SCOPED_TRACE ("block of " + juce::String (size));
                Channels channels;

                for (const auto& channel : signal)
                    channels.emplace_back (channel.begin() + start, channel.begin() + start + size);

                std::vector<float*> pointers { channels[0].data(), channels[1].data() };
                juce::AudioBuffer<float> block (pointers.data(), 2, size);
                juce::MidiBuffer midi;

                // The framework inside the plug-in asserts when a block is longer than prepared.
                ModuleAssertions::expectFrameworkAssertion (size > preparedSize, "juce_LV2_Client.cpp",
                                                            [&] { plugin.processBlock (block, midi); });

                // With no port connected the plug-in's output goes nowhere: the host's buffer
                // keeps what it held.
                for (size_t channel = 0; channel < channels.size(); ++channel)
                    EXPECT_TRUE (std::equal (channels[channel].begin(), channels[channel].end(), signal[channel].begin() + start));

                start += size;
            }

            plugin.releaseResources();
        }
    }

    // Still answering after all that.
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
}

TEST (Lv2Bundle, EditorOpensOnTheInstanceTheHostHolds)
{
    // The host hands the plug-in's window the instance it was given; the window must find the
    // processor behind it.
    Lv2AsHostedByTheFramework hosted;
    ASSERT_NE (hosted.plugin, nullptr);
    hosted.plugin->prepareToPlay (sampleRate, blockSize);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // The framework's host starts its window at 10 by 10 and takes the size the plug-in asks for.
    EXPECT_GT (editor->getWidth(), 10);
    EXPECT_GT (editor->getHeight(), 10);
}

TEST (Lv2Bundle, DescriptionCarriesTheVersion)
{
    // Read by LV2 hosts that show versions; the framework's own host does not.
    const auto description = juce::File (STILLWAVE_LV2_BUNDLE_PATH).getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (description.contains ("doap:revision \"1.0.0\""));
}
