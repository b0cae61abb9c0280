// ExactMath against the C library calls it replaces, each on the arguments the unit
// really produces: the falling and rising curves' exponents and the gain law's exponents
// recorded from the detector and envelope running over the benchmarks' guitar phrase.
// The last pair makes every sample's calls in order, as the unit does: one curve step
// (falling or rising) and one gain.

#include "dsp/EnvelopeFollower.h"
#include "dsp/ExactMath.h"
#include "dsp/GainLaw.h"
#include "dsp/OversampledDetector.h"
#include "dsp/ScopedFlushDenormals.h"

#include "GuitarSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// The envelope's per-step rates and the threshold level of a settled knob at 0.5, as the unit has them.
constexpr double fallingRate = 0.00000273100375;
constexpr float risingRate = 0.000020246249f;
constexpr float thresholdLevel = 0.852803f;

// One sample's calls.
struct SampleCalls
{
    enum class Curve
    {
        none,
        falling,
        rising
    };

    Curve curve;
    double fallingArgument;
    float risingArgument;
    bool gain;
    float exponent;
};

struct UnitArguments
{
    std::vector<double> falling;  // exp's arguments
    std::vector<float> rising;    // expf's arguments
    std::vector<float> exponents; // pow's exponents (only those below zero reach it)
    std::vector<SampleCalls> samples;
};

float levelFor (float filterOutput)
{
    float folded = filterOutput + 4.5f;
    folded = folded > 4.5f ? folded - 0.8f : 9.0f - (folded + 0.8f);
    return folded + 0.1f;
}

UnitArguments recordUnitArguments()
{
    const ScopedFlushDenormals flushDenormals;
    const std::vector<float> signal = bench_signal::guitarChannel (sampleRate, 110.0, 0.0, 1);
    OversampledDetector detector;
    detector.design (static_cast<float> (sampleRate));
    EnvelopeFollower envelope;
    UnitArguments arguments;

    for (std::size_t start = 0; start < signal.size(); start += OversampledDetector::maxBlock)
    {
        const auto count = static_cast<int> (std::min<std::size_t> (OversampledDetector::maxBlock, signal.size() - start));
        detector.analyse (&signal[start], count);
        for (int i = 0; i < count; ++i)
        {
            const float level = levelFor (detector.filterOutput (i));
            const float before = envelope.getEnvelope();
            const float after = envelope.advance (level);
            // The first step of a curve calls nothing.
            const int32_t step = envelope.getStepCount() - 1;
            SampleCalls calls { SampleCalls::Curve::none, -static_cast<double> (step) * fallingRate,
                                -static_cast<float> (step) * risingRate, false, 0.0f };
            if (step > 0 && before > level)
            {
                calls.curve = SampleCalls::Curve::falling;
                arguments.falling.push_back (calls.fallingArgument);
            }
            else if (step > 0 && level > before)
            {
                calls.curve = SampleCalls::Curve::rising;
                arguments.rising.push_back (calls.risingArgument);
            }

            float exponent[4];
            GainLaw::exponents (Float4::broadcast (after), Float4::broadcast (thresholdLevel)).store (exponent);
            calls.exponent = exponent[0];
            calls.gain = exponent[0] < 0.0f && signal[start + static_cast<std::size_t> (i)] != 0.0f;
            if (calls.gain)
                arguments.exponents.push_back (calls.exponent);
            arguments.samples.push_back (calls);
        }
        detector.commit (count);
    }
    return arguments;
}

const UnitArguments& unitArguments()
{
    static const UnitArguments arguments = recordUnitArguments();
    return arguments;
}

template <typename Argument, typename Function>
void runOver (benchmark::State& state, const std::vector<Argument>& arguments, Function function)
{
    const ScopedFlushDenormals flushDenormals;
    for (auto _ : state)
        for (const Argument argument : arguments)
            benchmark::DoNotOptimize (function (argument));
    state.SetItemsProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (arguments.size()));
}

void fallingCurveLibrary (benchmark::State& state)
{
    runOver (state, unitArguments().falling, [] (double x) { return std::exp (x); });
}

void fallingCurveExact (benchmark::State& state)
{
    runOver (state, unitArguments().falling, [] (double x) { return ExactMath::exp (x); });
}

void risingCurveLibrary (benchmark::State& state)
{
    runOver (state, unitArguments().rising, [] (float x) { return std::exp (x); });
}

void risingCurveExact (benchmark::State& state)
{
    runOver (state, unitArguments().rising, [] (float x) { return ExactMath::expf (x); });
}

void gainLibrary (benchmark::State& state)
{
    runOver (state, unitArguments().exponents,
             [] (float e) { return static_cast<float> (std::pow (10.0, static_cast<double> (e))); });
}

void gainExact (benchmark::State& state)
{
    runOver (state, unitArguments().exponents, [] (float e) { return ExactMath::exp10AsFloat (e); });
}

// Every sample's calls in the unit's order, with its mix of falling and rising steps and
// of samples that need no gain.
template <typename Falling, typename Rising, typename Gain>
void unitCalls (benchmark::State& state, Falling falling, Rising rising, Gain gain)
{
    const ScopedFlushDenormals flushDenormals;
    const auto& samples = unitArguments().samples;
    for (auto _ : state)
        for (const SampleCalls& calls : samples)
        {
            if (calls.curve == SampleCalls::Curve::falling)
                benchmark::DoNotOptimize (falling (calls.fallingArgument));
            else if (calls.curve == SampleCalls::Curve::rising)
                benchmark::DoNotOptimize (rising (calls.risingArgument));
            if (calls.gain)
                benchmark::DoNotOptimize (gain (calls.exponent));
        }
    state.SetItemsProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (samples.size()));
}

void everySampleLibrary (benchmark::State& state)
{
    unitCalls (
        state, [] (double x) { return std::exp (x); }, [] (float x) { return std::exp (x); },
        [] (float e) { return static_cast<float> (std::pow (10.0, static_cast<double> (e))); });
}

void everySampleExact (benchmark::State& state)
{
    unitCalls (
        state, [] (double x) { return ExactMath::exp (x); }, [] (float x) { return ExactMath::expf (x); },
        [] (float e) { return ExactMath::exp10AsFloat (e); });
}

BENCHMARK (fallingCurveLibrary);
BENCHMARK (fallingCurveExact);
BENCHMARK (risingCurveLibrary);
BENCHMARK (risingCurveExact);
BENCHMARK (gainLibrary);
BENCHMARK (gainExact);
BENCHMARK (everySampleLibrary);
BENCHMARK (everySampleExact);

} // namespace

BENCHMARK_MAIN();
