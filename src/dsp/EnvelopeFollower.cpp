#include "dsp/EnvelopeFollower.h"

#include "dsp/ExactMath.h"
#include "dsp/Float4.h"
#include "dsp/LanePath.h"
#if defined(STILLWAVE_DSP_AVX2)
 #include "dsp/EnvelopeLanesAvx2.h"
#endif

#include <algorithm>
#include <array>
#include <cstddef>

namespace
{
// Per-sample decay of the falling curve (double): about 5.8 s to halve at 44.1 kHz.
constexpr double fallingRate = 0.00000273100375;
// Per-sample approach rate of the rising curve (float), about 7.4 times faster.
constexpr float risingRate = 0.000020246249f;
// The rising curve's asymptote, above any level a real signal produces.
constexpr float risingTarget = 5.0f;
// The step count saturates so it can never overflow on an endless curve.
constexpr int32_t maxStepCount = 499999999;

// Every curve starts at step 0 and most end within a few hundred steps (the level crosses
// the envelope often while a note rings), so the curves' factors for the first steps are
// worked out once, when the library is loaded, with the same exact functions. The falling
// curve also runs on through the gaps between notes, so its table reaches further (8192
// steps, 0.17 s at 48 kHz: 64 kB shared by every unit).
constexpr int32_t tabulatedSteps = 512;
constexpr int32_t tabulatedFallingSteps = 8192;
// Steps whose falling factors are worked out together once a curve has left the table.
constexpr std::size_t factorBatch = 64;

struct CurveFactors
{
    CurveFactors() noexcept
    {
        for (int32_t step = 0; step < tabulatedFallingSteps; ++step)
            falling[static_cast<std::size_t> (step)] = ExactMath::exp (-static_cast<double> (step) * fallingRate);
        for (int32_t step = 0; step < tabulatedSteps; ++step)
            rising[static_cast<std::size_t> (step)] = ExactMath::expf (-static_cast<float> (step) * risingRate);
    }

    std::array<double, tabulatedFallingSteps> falling {};
    std::array<float, tabulatedSteps> rising {};
};

const CurveFactors curveFactors;

// e^(−step × fallingRate), correctly rounded, so that the curve is the same whatever C
// library the build meets.
double fallingFactor (int32_t step) noexcept
{
    if (step < tabulatedFallingSteps)
        return curveFactors.falling[static_cast<std::size_t> (step)];
    return ExactMath::exp (-static_cast<double> (step) * fallingRate);
}

// The falling factors of `count` step counts from firstStep on (saturating as the count does),
// for a curve that has left the table behind: in AVX2 lanes where LanePath chose them.
void fillFallingFactors (int32_t firstStep, double* factors, std::size_t count) noexcept
{
#if defined(STILLWAVE_DSP_AVX2)
    if (LanePath::current() == LanePath::Width::eight)
    {
        EnvelopeLanesAvx2::fallingFactors (firstStep, maxStepCount, fallingRate, factors, count);
        return;
    }
#endif
    for (std::size_t j = 0; j < count; ++j)
        factors[j] = fallingFactor (std::min (firstStep + static_cast<int32_t> (j), maxStepCount));
}

float risingRemainder (int32_t step) noexcept
{
    if (step < tabulatedSteps)
        return curveFactors.rising[static_cast<std::size_t> (step)];
    return ExactMath::expf (-static_cast<float> (step) * risingRate);
}
} // namespace

float EnvelopeFollower::advance (float level) noexcept
{
    if (isReversal (level))
    {
        segmentStarted = false;
        countRestarted = false;
    }

    if (level != envelope)
        previousLevel = level;

    if (envelope > level)
    {
        startCurveIfNeeded();
        previousEnvelope = envelope;
        envelope = fallingCurve (takeStep());
    }
    else if (level > envelope)
    {
        startCurveIfNeeded();
        previousEnvelope = envelope;
        envelope = risingCurve (takeStep());
    }
    else
    {
        segmentStarted = true;
    }

    return envelope;
}

void EnvelopeFollower::follow (const float* levels, float* envelopes, int count) noexcept
{
    // The loop works on a copy in registers: the stores through `envelopes` could alias the
    // members, which would otherwise be written back and read again for every sample.
    EnvelopeFollower follower = *this;
    for (int i = 0; i < count;)
    {
        envelopes[i] = follower.advance (levels[i]);
        i = follower.carryOnFalling (levels, envelopes, i + 1, count);
        i = follower.carryOnRising (levels, envelopes, i, count);
    }
    *this = follower;
}

// advance() while a started falling curve goes on falling: the last step fell and the level
// stays below the envelope, so there is no reversal, no new curve and the level differs from
// the envelope. Only the step and the curve remain. Whole groups of steps are worked out in
// lanes from consecutive factors for as long as no level in the group stops the curve, and the
// group where one does is settled from its comparison mask; the steps the lanes cannot take
// (near the end of the block or where the factors change arrays) go one at a time.
int EnvelopeFollower::carryOnFalling (const float* levels, float* envelopes, int index, int count) noexcept
{
    if (! (segmentStarted && previousEnvelope > previousLevel))
        return index;

    const float start = segmentStart;
    const Float4 startLanes = Float4::broadcast (start);
    float value = envelope;
    int32_t step = stepCount;
    // Past the table, the factors of the steps ahead are worked out a batch at a time.
    std::array<double, factorBatch> batch;
    int32_t batchFirst = 0;
    int32_t batchLength = 0;

    for (;;)
    {
        // Stretches of whole groups whose factors lie in the table or in the batch, where the
        // steps neither start a curve nor reach the saturated count.
        Float4 last = Float4::broadcast (value);
        int32_t grouped = 0;
        while (index + groupSteps <= count && step > 0 && step <= maxStepCount - groupSteps)
        {
            const double* factors = nullptr;
            int32_t groups = std::min (count - index, maxStepCount - step) / groupSteps;
            if (step <= tabulatedFallingSteps - groupSteps)
            {
                factors = &curveFactors.falling[static_cast<std::size_t> (step)];
                groups = std::min (groups, (tabulatedFallingSteps - step) / groupSteps);
            }
            else if (step >= tabulatedFallingSteps)
            {
                if (step - batchFirst + groupSteps > batchLength)
                {
                    batchFirst = step;
                    batchLength = std::min (static_cast<int32_t> (factorBatch), count - index);
                    fillFallingFactors (step, batch.data(), static_cast<std::size_t> (batchLength));
                }
                factors = &batch[static_cast<std::size_t> (step - batchFirst)];
                groups = std::min (groups, (batchLength - (step - batchFirst)) / groupSteps);
            }
            if (factors == nullptr || groups == 0)
                break;

            GroupStop stop {};
            const int32_t kept = keepWholeGroups (
                groups, levels + index, envelopes + index, last, stop,
                [&] (int32_t group) noexcept { return startLanes.scaledInDouble (factors + group * groupSteps); },
                [] (Float4 before, Float4 level) noexcept { return Float4::greaterMask (before, level); });
            step += kept * groupSteps;
            index += kept * groupSteps;
            grouped += kept;
            if (kept < groups)
            {
                // The group that holds the stop: its steps before the stopping level, and no more.
                step += stop.steps;
                index += stop.steps;
                if (grouped + stop.steps > 0)
                    settleAfter (last, stop, levels[index - 1], value);
                envelope = value;
                stepCount = step;
                return index;
            }
        }
        if (grouped > 0)
            settleAfter (last, GroupStop { last, 0 }, levels[index - 1], value);

        if (! (index < count && value > levels[index]))
            break;
        previousLevel = levels[index];
        previousEnvelope = value;
        const int32_t taken = step;
        step = std::min (taken + 1, maxStepCount);
        double factor = 1.0;
        if (taken < tabulatedFallingSteps)
            factor = curveFactors.falling[static_cast<std::size_t> (taken)];
        else
        {
            if (taken - batchFirst >= batchLength)
            {
                batchFirst = taken;
                batchLength = std::min (static_cast<int32_t> (factorBatch), count - index);
                fillFallingFactors (taken, batch.data(), static_cast<std::size_t> (batchLength));
            }
            factor = batch[static_cast<std::size_t> (taken - batchFirst)];
        }
        value = taken == 0 ? start : static_cast<float> (static_cast<double> (start) * factor);
        envelopes[index] = value;
        ++index;
    }
    envelope = value;
    stepCount = step;
    return index;
}

// The same for a started rising curve that goes on rising, in lanes within the table.
int EnvelopeFollower::carryOnRising (const float* levels, float* envelopes, int index, int count) noexcept
{
    if (! (segmentStarted && previousLevel > previousEnvelope))
        return index;

    const float start = segmentStart;
    const Float4 startLanes = Float4::broadcast (start);
    const Float4 span = Float4::broadcast (risingTarget - start);
    const Float4 one = Float4::broadcast (1.0f);
    float value = envelope;
    int32_t step = stepCount;
    for (;;)
    {
        Float4 last = Float4::broadcast (value);
        if (step > 0 && step <= tabulatedSteps - groupSteps)
        {
            const int32_t groups = std::min (count - index, tabulatedSteps - step) / groupSteps;
            const float* remaining = &curveFactors.rising[static_cast<std::size_t> (step)];
            GroupStop stop {};
            const int32_t kept = keepWholeGroups (
                groups, levels + index, envelopes + index, last, stop,
                [&] (int32_t group) noexcept {
                    return (one - Float4::load (remaining + group * groupSteps)) * span + startLanes;
                },
                [] (Float4 before, Float4 level) noexcept { return Float4::greaterMask (level, before); });
            step += kept * groupSteps;
            index += kept * groupSteps;
            if (kept < groups)
            {
                step += stop.steps;
                index += stop.steps;
                if (kept + stop.steps > 0)
                    settleAfter (last, stop, levels[index - 1], value);
                envelope = value;
                stepCount = step;
                return index;
            }
            if (kept > 0)
                settleAfter (last, GroupStop { last, 0 }, levels[index - 1], value);
        }

        if (! (index < count && levels[index] > value))
            break;
        previousLevel = levels[index];
        previousEnvelope = value;
        const int32_t taken = step;
        step = std::min (taken + 1, maxStepCount);
        value = taken == 0 ? start : (1.0f - risingRemainder (taken)) * (risingTarget - start) + start;
        envelopes[index] = value;
        ++index;
    }
    envelope = value;
    stepCount = step;
    return index;
}

template <typename Candidates, typename Mask>
int32_t EnvelopeFollower::keepWholeGroups (int32_t groups, const float* levels, float* envelopes, Float4& last,
                                           GroupStop& stop, Candidates candidatesOf, Mask goingOn) noexcept
{
    // Up to `groups` groups of steps, while every level of a group lets the curve go on from the
    // envelope before it; `last` ends as the last group kept. A group is written before it is
    // checked: the lanes past a stop are written again by the steps that follow.
    int32_t group = 0;
    for (; group < groups; ++group)
    {
        const Float4 candidates = candidatesOf (group);
        const auto first = static_cast<std::size_t> (group * groupSteps);
        candidates.store (envelopes + first);
        const int goesOn = goingOn (candidates.shiftedUp (last), Float4::load (levels + first));
        if (goesOn != wholeGroup)
        {
            // The steps up to the first lane whose level stops the curve: the mask's trailing ones.
            static constexpr std::array<int8_t, 16> trailingOnes { 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0, 4 };
            static_assert (wholeGroup < 16, "one entry per mask");
            stop = { candidates, trailingOnes[static_cast<std::size_t> (goesOn)] };
            break;
        }
        last = candidates;
    }
    return group;
}

void EnvelopeFollower::settleAfter (Float4 last, const GroupStop& stop, float lastLevel, float& value) noexcept
{
    // The state one step at a time would have left: the envelope after the last step and before it.
    std::array<float, 2 * Float4::width> lanes;
    last.store (lanes.data());
    stop.group.store (lanes.data() + Float4::width);
    const std::size_t end = Float4::width + static_cast<std::size_t> (stop.steps);
    previousLevel = lastLevel;
    previousEnvelope = lanes[end - 2];
    value = lanes[end - 1];
}

bool EnvelopeFollower::isReversal (float level) const noexcept
{
    const bool wasRising = previousLevel > previousEnvelope;
    const bool wasFalling = previousEnvelope > previousLevel;
    return (wasRising && envelope > level) || (level > envelope && wasFalling);
}

void EnvelopeFollower::startCurveIfNeeded() noexcept
{
    if (segmentStarted)
        return;

    if (! countRestarted)
    {
        stepCount = 0;
        countRestarted = true;
    }

    segmentStart = envelope;
    segmentStarted = true;
}

int32_t EnvelopeFollower::takeStep() noexcept
{
    const int32_t step = stepCount;
    stepCount = std::min (step + 1, maxStepCount);
    return step;
}

float EnvelopeFollower::fallingCurve (int32_t step) const noexcept
{
    // The first step of a curve leaves the envelope where it started (exp(0) = 1).
    if (step == 0)
        return segmentStart;

    return static_cast<float> (static_cast<double> (segmentStart) * fallingFactor (step));
}

float EnvelopeFollower::risingCurve (int32_t step) const noexcept
{
    if (step == 0)
        return segmentStart;

    const float remaining = risingRemainder (step);
    return (1.0f - remaining) * (risingTarget - segmentStart) + segmentStart;
}
