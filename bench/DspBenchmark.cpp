// Cost of the DSP chain as the plug-in runs it: one chain, stereo, 48 kHz, blocks of
// 512 samples, denormals flushed, on a guitar-like signal whose notes open the gate and
// whose pauses (hiss and hum) close it again.

#include "dsp/AudioProcessorDuplicator.h"
#include "dsp/ScopedFlushDenormals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr std::size_t signalSeconds = 8;
constexpr float threshold = 0.5f;

// Hiss from a 32-bit LCG, reproducible from run to run.
class Hiss
{
public:
    explicit Hiss (uint32_t seed) : state (seed) {}

    float next (float amplitude)
    {
        state = state * 1664525u + 1013904223u;
        return (static_cast<float> (state >> 8) * (1.0f / 16777216.0f) * 2.0f - 1.0f) * amplitude;
    }

private:
    uint32_t state;
};

// Plucked notes of 0.4 s with 0.3 s pauses, over hiss and 50 Hz hum; the right channel
// plays a fifth higher and a little later.
std::vector<float> guitarChannel (double pitch, double offsetSeconds, uint32_t seed)
{
    const double twoPi = 6.283185307179586;
    const double note = 0.4, period = 0.7;
    Hiss hiss (seed);

    std::vector<float> channel (signalSeconds * static_cast<std::size_t> (sampleRate));
    for (std::size_t i = 0; i < channel.size(); ++i)
    {
        const double time = static_cast<double> (i) / sampleRate + offsetSeconds;
        const double sinceNote = std::fmod (time, period);
        double tone = 0.0;
        if (sinceNote < note)
        {
            const double phase = twoPi * pitch * sinceNote;
            tone = 0.4 * (std::sin (phase) + 0.4 * std::sin (2.0 * phase)) * std::exp (-5.0 * sinceNote);
        }
        const double hum = 0.0015 * std::sin (twoPi * 50.0 * time);
        channel[i] = static_cast<float> (tone + hum) + hiss.next (0.002f);
    }
    return channel;
}

void stereoChain (benchmark::State& state)
{
    const std::vector<float> left = guitarChannel (110.0, 0.0, 1);
    const std::vector<float> right = guitarChannel (165.0, 0.05, 2);
    const std::size_t blocks = left.size() / blockSize;

    AudioProcessorDuplicator chain;
    const std::array<float, 6> initial { threshold, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    chain.prepare (static_cast<float> (sampleRate), initial.data(), 3, 0, 0);
    chain.setParameter (0, threshold);
    chain.setFlags (0);

    std::array<float, blockSize> leftBlock {};
    std::array<float, blockSize> rightBlock {};
    std::size_t block = 0;
    const ScopedFlushDenormals flushDenormals;

    for (auto _ : state)
    {
        const auto offset = static_cast<std::ptrdiff_t> (block * blockSize);
        std::copy_n (left.begin() + offset, blockSize, leftBlock.begin());
        std::copy_n (right.begin() + offset, blockSize, rightBlock.begin());

        // In place, as the processor hands over the host's buffer.
        chain.process (leftBlock.data(), rightBlock.data(), leftBlock.data(), rightBlock.data(), blockSize);
        benchmark::DoNotOptimize (leftBlock.data());
        benchmark::DoNotOptimize (rightBlock.data());
        benchmark::ClobberMemory();

        block = (block + 1) % blocks;
    }

    const auto frames = static_cast<int64_t> (state.iterations()) * blockSize;
    state.SetItemsProcessed (frames);
    // Seconds of stereo audio per second of processing.
    state.counters["times_real_time"] =
        benchmark::Counter (static_cast<double> (frames) / sampleRate, benchmark::Counter::kIsRate);
}

BENCHMARK (stereoChain)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

} // namespace

BENCHMARK_MAIN();
