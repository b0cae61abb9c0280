#include "dsp/GainLaw.h"

#include "dsp/ExactMath.h"

#include <algorithm>

namespace
{
// The control stretches the envelope's distance below 4.5 by 127/27:
// c = E − (4.5 − E)·100/27 = 4.5 − (4.5 − E)·127/27.
constexpr float controlPivot = 4.5f;
constexpr float controlStretch = 100.0f;
constexpr float controlDivisor = 27.0f;
// Margin of control above the threshold from which the clamp holds the threshold
// (the gain is then above 1 anyway).
constexpr float controlHeadroom = 0.9f;
constexpr float dividedSlope = 0.6666667f;
constexpr float dividedOffset = 1.5f;
constexpr float exponentThresholdWeight = 2.0f;
constexpr float exponentOffset = 0.6f;
constexpr float exponentPivot = 4.5f;
// One float step below the float nearest 0.122 (bits 0x3DF9DB22): twice the 0.061 of
// control per decade of gain, because the exponent's numerator counts the gap twice.
constexpr float exponentDivisor = 0.121999994f;

constexpr float unityGain = 1.0f;
constexpr float outputLimit = 0.95f;
} // namespace

Float4 GainLaw::exponents (Float4 envelope, Float4 thresholdLevel) noexcept
{
    // clang-format off
    const Float4 control =
        envelope - (Float4::broadcast (controlPivot) - envelope) * Float4::broadcast (controlStretch)
                       / Float4::broadcast (controlDivisor);
    const Float4 headroom = Float4::broadcast (controlHeadroom);
    const Float4 clamped = Float4::selectAtLeast (control - thresholdLevel, headroom, thresholdLevel, control - headroom);
    const Float4 divided = clamped * Float4::broadcast (dividedSlope) + Float4::broadcast (dividedOffset);

    return ((divided - thresholdLevel) * Float4::broadcast (exponentThresholdWeight) + divided
            + Float4::broadcast (exponentOffset) - Float4::broadcast (exponentPivot))
           / Float4::broadcast (exponentDivisor);
    // clang-format on
}

float GainLaw::apply (float input, float exponent) noexcept
{
    return std::min (outputLimit, std::max (-outputLimit, std::min (unityGain, gainFor (input, exponent)) * input));
}

float GainLaw::gainFor (float input, float exponent) noexcept
{
    // The power is taken only where it can change the output: a non-negative exponent
    // gives a gain of at least 1 (held to 1), and a zero input stays ±0 under any finite
    // gain. It is 10^exponent rounded to double and then to float, as a correctly rounded
    // pow (10, exponent) stored as float gives, the same with any C library.
    if (exponent < 0.0f && input != 0.0f)
        return ExactMath::exp10AsFloat (exponent);
    return unityGain;
}

Float4 GainLaw::limit (Float4 input, Float4 gain) noexcept
{
    // apply()'s std::min and std::max, lane by lane (NaN included).
    const Float4 limit = Float4::broadcast (outputLimit);
    const Float4 scaled = Float4::lesserOf (gain, Float4::broadcast (unityGain)) * input;
    return Float4::lesserOf (Float4::greaterOf (scaled, Float4::broadcast (-outputLimit)), limit);
}
