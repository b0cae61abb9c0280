#pragma once

#include "dsp/Float4.h"

// The noise-reduction unit's gain law: from the envelope E and the threshold level T,
// a gain of 10^e with e = (c − (T + 0.6)) / 0.061 (up to rounding), where the control
// c = E − (4.5 − E)·100/27. The gain is held to at most 1, and the result to ±0.95.
class GainLaw
{
public:
    // The exponents e of four samples; each lane is computed exactly as the scalar law.
    static Float4 exponents (Float4 envelope, Float4 thresholdLevel) noexcept;

    // The input times 10^exponent (at most 1), limited to ±0.95.
    static float apply (float input, float exponent) noexcept;

    // apply() in two steps: the gain 10^exponent, taken only where it can change the output
    // (1 elsewhere), then the input times the gain (at most 1), limited to ±0.95, in lanes.
    static float gainFor (float input, float exponent) noexcept;
    static Float4 limit (Float4 input, Float4 gain) noexcept;

    GainLaw() = delete;
};
