#pragma once

#include "dsp/Float4.h"

// The noise-reduction unit's gain law: from the envelope E and the threshold level T,
// a gain of 10^e with e = (c − (T + 0.6)) / 0.061 (up to rounding), where the control
// c = E − (4.5 − E)·100/27. The gain is held to at most 1, and the result to ±0.95.
class GainLaw
{
public:
    // The exponents e of a group of samples (Float4, or Float8 in the AVX2 unit); each lane is
    // computed exactly as the scalar law.
    template <typename Lanes>
    static Lanes exponents (Lanes envelope, Lanes thresholdLevel) noexcept;

    // The input times 10^exponent (at most 1), limited to ±0.95.
    static float apply (float input, float exponent) noexcept;

    // apply() in two steps: the gain 10^exponent, taken only where it can change the output
    // (1 elsewhere), then the input times the gain (at most 1), limited to ±0.95, in lanes.
    static float gainFor (float input, float exponent) noexcept;
    static Float4 limit (Float4 input, Float4 gain) noexcept;

    GainLaw() = delete;

private:
    static constexpr float unityGain = 1.0f;
    static constexpr float outputLimit = 0.95f;

    // The control stretches the envelope's distance below 4.5 by 127/27:
    // c = E − (4.5 − E)·100/27 = 4.5 − (4.5 − E)·127/27.
    static constexpr float controlPivot = 4.5f;
    static constexpr float controlStretch = 100.0f;
    static constexpr float controlDivisor = 27.0f;
    // Margin of control above the threshold from which the clamp holds the threshold
    // (the gain is then above 1 anyway).
    static constexpr float controlHeadroom = 0.9f;
    static constexpr float dividedSlope = 0.6666667f;
    static constexpr float dividedOffset = 1.5f;
    static constexpr float exponentThresholdWeight = 2.0f;
    static constexpr float exponentOffset = 0.6f;
    static constexpr float exponentPivot = 4.5f;
    // One float step below the float nearest 0.122 (bits 0x3DF9DB22): twice the 0.061 of
    // control per decade of gain, because the exponent's numerator counts the gap twice.
    static constexpr float exponentDivisor = 0.121999994f;
};

template <typename Lanes>
Lanes GainLaw::exponents (Lanes envelope, Lanes thresholdLevel) noexcept
{
    // clang-format off
    const Lanes control =
        envelope - (Lanes::broadcast (controlPivot) - envelope) * Lanes::broadcast (controlStretch)
                       / Lanes::broadcast (controlDivisor);
    const Lanes headroom = Lanes::broadcast (controlHeadroom);
    const Lanes clamped = Lanes::selectAtLeast (control - thresholdLevel, headroom, thresholdLevel, control - headroom);
    const Lanes divided = clamped * Lanes::broadcast (dividedSlope) + Lanes::broadcast (dividedOffset);

    return ((divided - thresholdLevel) * Lanes::broadcast (exponentThresholdWeight) + divided
            + Lanes::broadcast (exponentOffset) - Lanes::broadcast (exponentPivot))
           / Lanes::broadcast (exponentDivisor);
    // clang-format on
}

inline Float4 GainLaw::limit (Float4 input, Float4 gain) noexcept
{
    // apply()'s std::min and std::max, lane by lane (NaN included).
    const Float4 limit = Float4::broadcast (outputLimit);
    const Float4 scaled = Float4::lesserOf (gain, Float4::broadcast (unityGain)) * input;
    return Float4::lesserOf (Float4::greaterOf (scaled, Float4::broadcast (-outputLimit)), limit);
}
