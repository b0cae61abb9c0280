// Stillwave against the open-source gate a Linux user would pick instead (LSP Gate stereo, from
// Debian's lsp-plugins-lv2, which the test set-up installs), in one process and through the
// same host: the framework's LV2 hosting. Both run over the same stereo blocks of the
// benchmarks' guitar signal (48 kHz, 512 frames), one block each in turn, and each call's
// thread CPU time is added up. The counters give each one's CPU time per second of audio and
// the ratio Stillwave / peer; below 1, Stillwave costs less. The peer is a measuring stick
// only: the program uses nothing of it but its audio ports.
//
// The same program runs the stages' benchmarks (StageBenchmarks.cpp): what each stage of
// Stillwave's path costs per sample.
//
//   build/bench/peer_bench                  # without the peer installed, its benchmark says so
//   STILLWAVE_BENCH_LV2_BUNDLE=OTHER_BUILD/Stillwave_artefacts/Release/LV2/Stillwave.lv2 build/bench/peer_bench
//                                           # measures another build of Stillwave instead

#include "GuitarSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
const juce::String peerUri = "http://lsp-plug.in/plugins/lv2/gate_stereo";

// The LV2 format loads ~/.lv2 as it starts, where an installed copy of Stillwave would shadow
// the one this build produced; it starts with a home that holds nothing.
std::unique_ptr<juce::LV2PluginFormat> createFormat()
{
    const juce::File emptyHome = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("peer-bench-home");
    emptyHome.createDirectory();
    const char* const previous = std::getenv ("HOME");
    const std::optional<std::string> previousHome = previous != nullptr ? std::optional<std::string> (previous) : std::nullopt;
    setenv ("HOME", emptyHome.getFullPathName().toRawUTF8(), 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();
    if (previousHome)
        setenv ("HOME", previousHome->c_str(), 1);
    return format;
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::LV2PluginFormat& format, const juce::String& uri,
                                                 juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);
    if (found.isEmpty())
    {
        error = "not installed: " + uri;
        return nullptr;
    }
    auto plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);
    if (plugin == nullptr)
        return nullptr;

    // The framework's LV2 host starts with its buses disabled; both get stereo in and out.
    plugin->setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    plugin->enableAllBuses();
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

void stillwaveAgainstPeer (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto format = createFormat();

    juce::String error;
    const auto peer = load (*format, peerUri, error);
    if (peer == nullptr)
        return state.SkipWithError (("the peer: " + error).toRawUTF8());

    // The format has loaded every plug-in of the system's folders already, and the first copy
    // of a URI is the one it keeps: a system-wide Stillwave would stand in for this build's.
    const auto systemFolders = format->getDefaultLocationsToSearch();
    for (int i = 0; i < systemFolders.getNumPaths(); ++i)
        if (systemFolders[i].getChildFile ("Stillwave.lv2").exists())
            return state.SkipWithError (
                ("a Stillwave installed in " + systemFolders[i].getFullPathName() + " would shadow this build's").toRawUTF8());

    const char* const otherBundle = std::getenv ("STILLWAVE_BENCH_LV2_BUNDLE");
    const juce::File bundle (otherBundle != nullptr ? juce::String (otherBundle) : juce::String (STILLWAVE_LV2_BUNDLE_PATH));
    format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true);
    const auto stillwave = load (*format, STILLWAVE_LV2_URI, error);
    if (stillwave == nullptr)
        return state.SkipWithError (("Stillwave's LV2 build: " + error).toRawUTF8());

    const std::vector<float> left = bench_signal::guitarChannel (sampleRate, 110.0, 0.0, 1);
    const std::vector<float> right = bench_signal::guitarChannel (sampleRate, 165.0, 0.05, 2);
    const int blocks = static_cast<int> (left.size()) / blockSize;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double peerSeconds = 0.0, stillwaveSeconds = 0.0;
    int block = 0;

    const auto run = [&] (juce::AudioPluginInstance& plugin) {
        buffer.copyFrom (0, 0, left.data() + block * blockSize, blockSize);
        buffer.copyFrom (1, 0, right.data() + block * blockSize, blockSize);
        const double started = threadSeconds();
        plugin.processBlock (buffer, midi);
        const double seconds = threadSeconds() - started;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        return seconds;
    };

    for (auto _ : state)
    {
        peerSeconds += run (*peer);
        stillwaveSeconds += run (*stillwave);
        block = (block + 1) % blocks;
    }

    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["peer_cpu_per_audio_s"] = peerSeconds / audioSeconds;
    state.counters["stillwave_cpu_per_audio_s"] = stillwaveSeconds / audioSeconds;
    state.counters["ratio_stillwave_to_peer"] = stillwaveSeconds / peerSeconds;
    peer->releaseResources();
    stillwave->releaseResources();
}
} // namespace

BENCHMARK (stillwaveAgainstPeer)->Unit (benchmark::kMicrosecond)->MinTime (3.0);

BENCHMARK_MAIN();
