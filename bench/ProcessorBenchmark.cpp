// The plug-in's audio path as a host drives it: one processor, stereo, 48 kHz, 512-sample blocks.
//  - over noise with a tone that starts and stops, so the gate keeps opening and closing;
//  - over silence, and over a tiny signal decaying through the subnormal range, which must cost
//    no more than silence (denormals are flushed around every block).

#include "processor/HushlineAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int signalLength = 48000 * 4;

enum class Signal
{
    gateExercise,
    silence,
    subnormalDecay
};

juce::AudioBuffer<float> makeSignal (Signal kind)
{
    juce::AudioBuffer<float> signal (2, signalLength);
    signal.clear();
    juce::Random random (7);
    float tiny = 1.0e-30f;

    for (int i = 0; i < signalLength; ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            if (kind == Signal::gateExercise)
            {
                const bool playing = (i / 24000) % 2 == 0;
                const float tone = playing ? 0.3f * std::sin (static_cast<float> (i) * 0.04f) : 0.0f;
                signal.setSample (channel, i, tone + 0.002f * (random.nextFloat() - 0.5f));
            }
            else if (kind == Signal::subnormalDecay)
            {
                signal.setSample (channel, i, i % 2 == 0 ? tiny : -tiny);
            }
        }

        tiny = std::max (tiny * 0.9995f, 1.0e-44f);
    }

    return signal;
}

void processStereo48k (benchmark::State& state, Signal kind)
{
    juce::ScopedJuceInitialiser_GUI framework;
    HushlineAudioProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.enableAllBuses();
    processor.prepareToPlay (sampleRate, blockSize);

    const auto source = makeSignal (kind);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, source, channel, position, blockSize);

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position = (position + blockSize) % (signalLength - blockSize);
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    state.counters["x_realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}
}

BENCHMARK_CAPTURE (processStereo48k, gate_exercise, Signal::gateExercise)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processStereo48k, silence, Signal::silence)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processStereo48k, subnormal_decay, Signal::subnormalDecay)->Unit (benchmark::kMicrosecond);
