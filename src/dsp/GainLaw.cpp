#include "dsp/GainLaw.h"

#include "dsp/ExactMath.h"

#include <algorithm>

namespace
{
} // namespace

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
