// Cost of the DSP chain as the plug-in runs it: one chain, stereo, 48 kHz, blocks of
// 512 samples, denormals flushed, on a guitar-like signal whose notes open the gate and
// whose pauses (hiss and hum) close it again.

#include "dsp/AudioProcessorDuplicator.h"
#include "dsp/ScopedFlushDenormals.h"

#include "GuitarSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
using bench_signal::guitarChannel;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr float threshold = 0.5f;

void prepareLikeTheProcessor (AudioProcessorDuplicator& chain)
{
    const std::array<float, 6> initial { threshold, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    chain.prepare (static_cast<float> (sampleRate), initial.data(), 3, 0, 0);
    chain.setParameter (0, threshold);
    chain.setFlags (0);
}

// Share of left-channel samples turned down by more than 6 dB: shows that the signal
// really closes the gate in its pauses and opens it on its notes.
double closedShare (const std::vector<float>& left, const std::vector<float>& right)
{
    AudioProcessorDuplicator chain;
    prepareLikeTheProcessor (chain);
    std::vector<float> outLeft = left, outRight = right;
    for (std::size_t start = 0; start + blockSize <= left.size(); start += blockSize)
        chain.process (&outLeft[start], &outRight[start], &outLeft[start], &outRight[start], blockSize);

    std::size_t closed = 0;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (std::abs (outLeft[i]) < 0.5f * std::abs (left[i]))
            ++closed;
    return static_cast<double> (closed) / static_cast<double> (left.size());
}

void stereoChain (benchmark::State& state)
{
    const ScopedFlushDenormals flushDenormals;
    const std::vector<float> left = guitarChannel (sampleRate, 110.0, 0.0, 1);
    const std::vector<float> right = guitarChannel (sampleRate, 165.0, 0.05, 2);
    const std::size_t blocks = left.size() / blockSize;

    AudioProcessorDuplicator chain;
    prepareLikeTheProcessor (chain);

    std::array<float, blockSize> leftBlock {};
    std::array<float, blockSize> rightBlock {};
    std::size_t block = 0;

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
    state.counters["gate_closed_share"] = closedShare (left, right);
}

BENCHMARK (stereoChain)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

} // namespace

BENCHMARK_MAIN();
