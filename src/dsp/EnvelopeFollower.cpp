#include "dsp/EnvelopeFollower.h"

#include "dsp/ExactMath.h"

#include <algorithm>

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

    // Correctly rounded, so that the curve is the same whatever C library the build meets.
    return static_cast<float> (static_cast<double> (segmentStart) * ExactMath::exp (-static_cast<double> (step) * fallingRate));
}

float EnvelopeFollower::risingCurve (int32_t step) const noexcept
{
    if (step == 0)
        return segmentStart;

    const float remaining = ExactMath::expf (-static_cast<float> (step) * risingRate);
    return (1.0f - remaining) * (risingTarget - segmentStart) + segmentStart;
}
