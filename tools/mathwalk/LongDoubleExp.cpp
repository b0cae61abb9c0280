#include "LongDoubleExp.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mpfr.h>

namespace
{
constexpr mpfr_prec_t workingBits = 256;

// Adding then subtracting 1.5·2^63 rounds an extended value below 2^62 to an integer.
constexpr long double roundingShift = 0x1.8p63L;

// 2^exponent, exactly: the product of two double powers down to 2^−2044, beyond that
// (only arguments whose results round to zero) the library's scaling.
long double powerOfTwo (int exponent)
{
    if (exponent < -2044)
        return std::ldexp (1.0L, exponent);
    const auto half = [] (int e) {
        const uint64_t bits = static_cast<uint64_t> (e + 1023) << 52;
        double value;
        std::memcpy (&value, &bits, sizeof value);
        return static_cast<long double> (value);
    };
    return half (exponent / 2) * half (exponent - exponent / 2);
}

// value rounded to nearest with `bits` significant bits, as a long double.
long double roundedTo (const mpfr_t value, mpfr_prec_t bits)
{
    mpfr_t rounded;
    mpfr_init2 (rounded, bits);
    mpfr_set (rounded, value, MPFR_RNDN);
    const long double result = mpfr_get_ld (rounded, MPFR_RNDN);
    mpfr_clear (rounded);
    return result;
}

// high = value to `bits` bits, low = the rest to 64 bits.
void splitInto (const mpfr_t value, mpfr_prec_t bits, long double& high, long double& low)
{
    high = roundedTo (value, bits);
    mpfr_t rest, highPart;
    mpfr_inits2 (workingBits, rest, highPart, static_cast<mpfr_ptr> (nullptr));
    mpfr_set_ld (highPart, high, MPFR_RNDN);
    mpfr_sub (rest, value, highPart, MPFR_RNDN);
    low = roundedTo (rest, 64);
    mpfr_clears (rest, highPart, static_cast<mpfr_ptr> (nullptr));
}
} // namespace

LongDoubleExp::LongDoubleExp()
{
    mpfr_t ln2, step, value;
    mpfr_inits2 (workingBits, ln2, step, value, static_cast<mpfr_ptr> (nullptr));
    mpfr_const_log2 (ln2, MPFR_RNDN);
    mpfr_div_ui (step, ln2, 256, MPFR_RNDN);

    for (unsigned long j = 0; j < powersOfTwo.size(); ++j)
    {
        mpfr_set_ui (value, j, MPFR_RNDN);
        mpfr_div_ui (value, value, 256, MPFR_RNDN);
        mpfr_exp2 (value, value, MPFR_RNDN);
        powersOfTwo[j] = roundedTo (value, 64);
    }

    mpfr_ui_div (value, 1, step, MPFR_RNDN);
    stepsPerUnit = roundedTo (value, 64);
    splitInto (step, 45, stepHigh, stepLow);

    mpfr_set_ui (value, 10, MPFR_RNDN);
    mpfr_log (value, value, MPFR_RNDN);
    splitInto (value, 40, ln10High, ln10Low);

    mpfr_clears (ln2, step, value, static_cast<mpfr_ptr> (nullptr));
}

long double LongDoubleExp::exp (double x) const
{
    return expOfSum (x, 0.0L);
}

long double LongDoubleExp::exp10 (float e) const
{
    // e·ln10High is exact (24 + 40 bits); e·ln10Low's rounding is below 2^−97.
    const long double exponent = e;
    return expOfSum (exponent * ln10High, exponent * ln10Low);
}

long double LongDoubleExp::expOfSum (long double high, long double low) const
{
    const long double k = (high * stepsPerUnit + roundingShift) - roundingShift;
    const long double r = (high - k * stepHigh) + (low - k * stepLow);

    long double series = 1.0L / 720.0L;
    series = 1.0L / 120.0L + r * series;
    series = 1.0L / 24.0L + r * series;
    series = 1.0L / 6.0L + r * series;
    series = 0.5L + r * series;
    series = 1.0L + r * series;
    series = 1.0L + r * series;

    const auto steps = static_cast<long> (k);
    const long index = steps & 255;
    return powersOfTwo[static_cast<std::size_t> (index)] * series * powerOfTwo (static_cast<int> ((steps - index) / 256));
}
