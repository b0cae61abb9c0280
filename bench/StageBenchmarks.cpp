// What each stage of one noise-reduction unit costs per sample, on the benchmarks' guitar
// signal (one channel, 48 kHz, runs of 128 samples as the unit takes them), in the lanes the
// CPU gets (LanePath) and, for the wide stages, in the four-lane path too:
//  - the detector: scaling, sub-samples, saturation and the 40-tap filter;
//  - the envelope: the detector level and the rising and falling curves;
//  - the gain: the gain law's exponents, 10^e and the limited output;
//  - the whole unit, with its bypass and fade bookkeeping.

#include "dsp/EnvelopeFollower.h"
#include "dsp/Float4.h"
#include "dsp/GainLaw.h"
#include "dsp/LanePath.h"
#include "dsp/NR_Unit.h"
#include "dsp/OversampledDetector.h"
#include "dsp/ScopedFlushDenormals.h"
#if defined(STILLWAVE_DSP_AVX2)
 #include "dsp/GainLanesAvx2.h"
#endif

#include "GuitarSignal.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// Each timed iteration handles one run of this many samples, the detector's largest block, and
// countSamples credits exactly that many.
constexpr int run = OversampledDetector::maxBlock;
// A threshold level the signal's notes open and its pauses close.
constexpr float thresholdLevel = 1.12f;

// Built once on first use and shared by every benchmark, so each stage reads the same guitar
// phrase.
const std::vector<float>& channel()
{
    static const std::vector<float> signal = bench_signal::guitarChannel (sampleRate, 110.0, 0.0, 1);
    return signal;
}

// Counts whole runs only: the 8-second signal at 48 kHz has 384000 samples, which in 128-sample
// runs gives 3000, and any remainder is never read.
std::size_t runs() { return channel().size() / run; }

// The detector levels and envelopes of the whole channel, as the unit computes them.
struct Intermediates
{
    std::vector<float> levels;
    std::vector<float> envelopes;
};

const Intermediates& intermediates()
{
    // Computed once, outside any timed loop, so the envelope and gain stages start from the inputs
    // the unit itself would hand them.
    static const Intermediates values = [] {
        const ScopedFlushDenormals flush;
        Intermediates result { std::vector<float> (channel().size()), std::vector<float> (channel().size()) };
        OversampledDetector detector;
        detector.design (static_cast<float> (sampleRate));
        for (std::size_t start = 0; start + run <= channel().size(); start += run)
        {
            detector.analyse (channel().data() + start, run);
            for (std::size_t i = 0; i < run; ++i)
            {
                // Folds the filter output into a level of 3.8 plus its magnitude: 0.5 gives 5.0,
                // then 4.2, then 4.3; -0.5 gives 4.0, then 9 - 4.8 = 4.2, then 4.3; 0 gives 3.8.
                float folded = detector.filterOutput (static_cast<int> (i)) + 4.5f;
                folded = folded > 4.5f ? folded - 0.8f : 9.0f - (folded + 0.8f);
                result.levels[start + i] = folded + 0.1f;
            }
            // Each run's outputs are read between analyse and commit, the order every detector
            // loop here keeps.
            detector.commit (run);
        }
        EnvelopeFollower envelope;
        // One call over the whole channel, so the envelope's state carries across run boundaries
        // as in continuous playing.
        envelope.follow (result.levels.data(), result.envelopes.data(), static_cast<int> (result.levels.size()));
        return result;
    }();
    return values;
}

void countSamples (benchmark::State& state)
{
    const auto samples = static_cast<double> (state.iterations()) * run;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    // kIsRate with kInvert turns samples per second into seconds per sample.
    state.counters["per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void detectorStage (benchmark::State& state, LanePath::Width width)
{
    // force switches the lane path the detector takes and returns false where the CPU lacks it;
    // afterwards the best path is restored so later benchmarks do not inherit the forced one.
    if (! LanePath::force (width))
        return state.SkipWithError ("this CPU lacks the path");
    const ScopedFlushDenormals flush;
    OversampledDetector detector;
    detector.design (static_cast<float> (sampleRate));
    std::size_t index = 0;
    for (auto _ : state)
    {
        detector.analyse (channel().data() + index * run, run);
        detector.commit (run);
        benchmark::DoNotOptimize (detector.filterOutputData());
        index = (index + 1) % runs();
    }
    LanePath::force (LanePath::best());
    countSamples (state);
}

void envelopeStage (benchmark::State& state)
{
    const ScopedFlushDenormals flush;
    const auto& levels = intermediates().levels;
    EnvelopeFollower envelope;
    std::array<float, run> envelopes {};
    std::size_t index = 0;
    for (auto _ : state)
    {
        // The follower keeps its state between iterations, so each run continues from the previous
        // run's envelope, except at the wrap back to the start.
        envelope.follow (levels.data() + index * run, envelopes.data(), run);
        benchmark::DoNotOptimize (envelopes.data());
        index = (index + 1) % runs();
    }
    countSamples (state);
}

void gainStage (benchmark::State& state, LanePath::Width width)
{
    // Only checks availability: this stage picks its gain path itself below, by width, rather than
    // through LanePath.
    if (! LanePath::isAvailable (width))
        return state.SkipWithError ("this CPU lacks the path");
    const ScopedFlushDenormals flush;
    const auto& envelopes = intermediates().envelopes;
    std::array<float, run> exponents {}, gains {}, output {};
    const Float4 threshold = Float4::broadcast (thresholdLevel);
    std::size_t index = 0;
    for (auto _ : state)
    {
        const float* envelope = envelopes.data() + index * run;
        const float* input = channel().data() + index * run;
        // Four lanes at a time, so run must be a multiple of Float4::width.
        for (std::size_t first = 0; first < run; first += Float4::width)
            GainLaw::exponents (Float4::load (envelope + first), threshold).store (&exponents[first]);
#if defined(STILLWAVE_DSP_AVX2)
        // The eight-lane request takes the AVX2 gains only when they are compiled in; otherwise
        // every width runs the scalar gainFor loop.
        if (width == LanePath::Width::eight)
            GainLanesAvx2::gains (input, exponents.data(), gains.data(), run);
        else
#endif
            for (std::size_t i = 0; i < run; ++i)
                gains[i] = GainLaw::gainFor (input[i], exponents[i]);
        for (std::size_t first = 0; first < run; first += Float4::width)
            GainLaw::limit (Float4::load (input + first), Float4::load (&gains[first])).store (&output[first]);
        benchmark::DoNotOptimize (output.data());
        index = (index + 1) % runs();
    }
    countSamples (state);
}

void wholeUnit (benchmark::State& state, LanePath::Width width)
{
    if (! LanePath::force (width))
        return state.SkipWithError ("this CPU lacks the path");
    const ScopedFlushDenormals flush;
    NR_Unit unit;
    const std::array<float, 6> initial { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    unit.prepare (static_cast<float> (sampleRate), initial.data(), 1, 0, 0);
    unit.setParameter (0, 0.5f);
    std::array<float, run> block {};
    std::size_t index = 0;
    for (auto _ : state)
    {
        // Reads the shared signal and writes into block, since the source is a const vector every
        // iteration reuses.
        unit.processChannel (channel().data() + index * run, block.data(), run);
        benchmark::DoNotOptimize (block.data());
        index = (index + 1) % runs();
    }
    LanePath::force (LanePath::best());
    countSamples (state);
}
} // namespace

// Each wide stage is registered for both widths; on a CPU without eight lanes the avx2 entries
// skip with an error instead of running.
BENCHMARK_CAPTURE (detectorStage, avx2, LanePath::Width::eight);
BENCHMARK_CAPTURE (detectorStage, sse2, LanePath::Width::four);
BENCHMARK (envelopeStage);
BENCHMARK_CAPTURE (gainStage, avx2, LanePath::Width::eight);
BENCHMARK_CAPTURE (gainStage, sse2, LanePath::Width::four);
BENCHMARK_CAPTURE (wholeUnit, avx2, LanePath::Width::eight);
BENCHMARK_CAPTURE (wholeUnit, sse2, LanePath::Width::four);
