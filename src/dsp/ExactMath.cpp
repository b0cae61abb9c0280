#include "dsp/ExactMath.h"

#include "dsp/ExactMathQuick.h"
#include "dsp/ExactMathTables.h"

#include <cstdint>
#include <cstring>
#include <limits>

// Every stage reduces its argument to x = k·ln2/N + r with |r| <= ln2/2N (a little more),
// so e^x = 2^(k div N) · 2^((k mod N)/N) · e^r: a power of two, a table entry and a short
// polynomial; N is 256, and 512 in the quick stage of the float results. The error bounds
// of the double-precision stages are absolute on the value before the power of two is
// applied, which lies in [0.998, 2); those of the float results' quick stage are relative.
//
// The arithmetic must round every operation on its own: this file is compiled without
// contraction into fused multiply-adds (-ffp-contract=off) and in SSE2 on every x86 target.

namespace
{
namespace tables = exact_math_tables;

uint64_t bitsOf (double value) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

uint32_t bitsOf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

double doubleFromBits (uint64_t bits) noexcept
{
    double value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

float floatFromBits (uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

double magnitude (double value) noexcept { return value < 0.0 ? -value : value; }

// 2^exponent for exponent in [−1022, 1023].
double powerOfTwo (int32_t exponent) noexcept
{
    return doubleFromBits (static_cast<uint64_t> (exponent + 1023) << 52);
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr float notANumberFloat = std::numeric_limits<float>::quiet_NaN();

// Relative error bounds of the stages, each a few times the bound its analysis gives.
constexpr double quickFloatError = 0x1p-33;
constexpr double accurateError = 0x1p-98;

using exact_math_quick::belowFloatPrecision;
using exact_math_quick::floatHalfway;
using exact_math_quick::gridShift;
using exact_math_quick::quickFloatTolerance;
using exact_math_quick::roundingShift;
// Adding 2^52 to a double in [0, 2^52] leaves a sum whose last place is worth 1.
constexpr double wholeShift = 0x1p52;
// A rounding error allowance for the fraction computed in the rounding helpers.
constexpr double fractionSlack = 0x1p-52;

using exact_math_quick::exp10NormalAbove;
using exact_math_quick::expfNormalAbove;

struct DoubleDouble
{
    double high;
    double low;
};

// a + b exactly, whatever their magnitudes (Knuth).
DoubleDouble twoSum (double a, double b) noexcept
{
    const double sum = a + b;
    const double bPart = sum - a;
    return { sum, (a - (sum - bPart)) + (b - bPart) };
}

// a + b exactly, when |a| >= |b| (Dekker).
DoubleDouble fastTwoSum (double a, double b) noexcept
{
    const double sum = a + b;
    return { sum, b - (sum - a) };
}

// a = high + low with at most 26 significant bits in each (Veltkamp).
DoubleDouble splitHalves (double a) noexcept
{
    constexpr double splitter = 0x1p27 + 1.0;
    const double scaled = splitter * a;
    const double high = scaled - (scaled - a);
    return { high, a - high };
}

// a·b exactly (Dekker), without a fused multiply-add.
DoubleDouble twoProduct (double a, double b) noexcept
{
    const double product = a * b;
    const DoubleDouble x = splitHalves (a);
    const DoubleDouble y = splitHalves (b);
    const double error = ((x.high * y.high - product) + x.high * y.low + x.low * y.high) + x.low * y.low;
    return { product, error };
}

DoubleDouble multiply (double a, DoubleDouble b) noexcept
{
    const DoubleDouble product = twoProduct (a, b.high);
    return fastTwoSum (product.high, product.low + a * b.low);
}

DoubleDouble multiply (DoubleDouble a, DoubleDouble b) noexcept
{
    const DoubleDouble product = twoProduct (a.high, b.high);
    return fastTwoSum (product.high, product.low + (a.high * b.low + a.low * b.high));
}

DoubleDouble add (DoubleDouble a, DoubleDouble b) noexcept
{
    const DoubleDouble sum = twoSum (a.high, b.high);
    return fastTwoSum (sum.high, sum.low + (a.low + b.low));
}

// x = k·ln2/256 + r: the nearest k, as an integer and as a double.
struct Step
{
    int32_t octave; // k div 256
    uint32_t index; // k mod 256
    double count;   // k
};

[[gnu::always_inline]] inline Step nearestStep (double x) noexcept
{
    const double shifted = x * tables::stepsPerUnit + roundingShift;
    const auto k = static_cast<uint32_t> (bitsOf (shifted));
    // k div 256 rounded down, through an unsigned shift of k + 2^31.
    const auto octave = static_cast<int32_t> ((k + 0x80000000u) >> 8) - (1 << 23);
    return { octave, k & static_cast<uint32_t> (tables::stepsPerOctave - 1), shifted - roundingShift };
}

// 2^octave × value, value in [0.998, 2).
struct Scaled
{
    int32_t octave;
    DoubleDouble value;
};

// Rounds the whole part of a double-double v = high + low, with 0 <= v < 2^52 + 1 and
// |low| small next to 1, to the nearest integer. False when v ± bound may round otherwise.
bool roundToWhole (DoubleDouble v, double bound, uint64_t& whole) noexcept
{
    const double shifted = v.high + wholeShift;
    const double rounded = shifted - wholeShift;
    // v.high − rounded is exact (|difference| <= 1/2 and no finer than v.high's last place).
    const double fraction = (v.high - rounded) + v.low;
    whole = bitsOf (shifted) - bitsOf (wholeShift);
    if (fraction > 0.5)
        ++whole;
    else if (fraction < -0.5)
        --whole;
    return magnitude (magnitude (fraction) - 0.5) > bound + fractionSlack;
}

// 2^octave × value, with `bound` the absolute error of value, to the nearest double
// below 2^−1021: a whole multiple q of 2^−1074, whose bits are q itself.
bool settleLowDouble (const Scaled& y, double bound, double& result) noexcept
{
    const double scale = powerOfTwo (y.octave + 1074);
    const DoubleDouble value = fastTwoSum (y.value.high, y.value.low);
    uint64_t whole = 0;
    const bool settled = roundToWhole ({ value.high * scale, value.low * scale }, bound * scale, whole);
    result = doubleFromBits (whole);
    return settled;
}

// 2^octave × value to the nearest double, with `bound` the absolute error of value
// (value.low need not be normalised against value.high). False when the interval holds a
// rounding boundary; `result` is then the nearest double to the estimate.
bool settleDouble (const Scaled& y, double bound, double& result) noexcept
{
    if (y.octave >= -1022)
    {
        const double nearest = y.value.high + y.value.low;
        // Every result from 2^−1022 up is normal, with the same last place as the estimate.
        if (y.octave > -1022 || nearest >= 1.0)
        {
            result = nearest * powerOfTwo (y.octave);
            return y.value.high + (y.value.low + bound) == y.value.high + (y.value.low - bound);
        }
    }
    return settleLowDouble (y, bound, result);
}

// high + low (positive normal doubles, low tiny next to high, at least 2^−151), with
// `bound` its absolute error, to the nearest float: a whole multiple q of the float's last
// place, built from its bits so that a subnormal float needs no subnormal arithmetic.
bool settleFloat (DoubleDouble y, double bound, float& result) noexcept
{
    const auto exponent = static_cast<int32_t> (bitsOf (y.high) >> 52) - 1023;
    const int32_t floatExponent = exponent > -126 ? exponent : -126;
    // y over the float's last place at that exponent, below 2^24.
    const double scale = powerOfTwo (23 - floatExponent);
    uint64_t whole = 0;
    const bool settled = roundToWhole ({ y.high * scale, y.low * scale }, bound * scale, whole);
    // Normal: exponent field floatExponent + 127 and the significand's 23 stored bits; a
    // carry into 2^24 moves to the next exponent on its own. Subnormal: the bits are q.
    result = floatFromBits ((static_cast<uint32_t> (floatExponent + 126) << 23) + static_cast<uint32_t> (whole));
    return settled;
}

// The accurate stage: e^(x1 + x2 + x3) for |x1| < 2^19·ln2/256, to within 2^−102 relative
// or so. Each rounding below is at most about 2^−106 relative to the result.
[[gnu::noinline]] Scaled accurateExp (double x1, double x2, double x3) noexcept
{
    const Step k = nearestStep (x1);

    // r = x − k·ln2/256 as a double-double; k·stepHigh and k·stepMid are exact (34-bit
    // constants, |k| < 2^19), and so is x1 − k·stepHigh (it is small and no finer than x1's
    // last place); the rest is below 2^−110.
    const double a = x1 - k.count * tables::stepHigh;
    const DoubleDouble b = twoSum (x2, -(k.count * tables::stepMid));
    const double c = x3 - k.count * tables::stepLow;
    const DoubleDouble partial = twoSum (a, b.high);
    const DoubleDouble r = fastTwoSum (partial.high, partial.low + (b.low + c));

    // e^r by Taylor to degree 9 (the remainder is below 2^−117 for |r| < 2^−9.5): the
    // terms from r^5 in double, the rest in double-double.
    const double h = r.high;
    double tail = tables::inverseFactorial9;
    tail = tables::inverseFactorial8 + h * tail;
    tail = tables::inverseFactorial7 + h * tail;
    tail = tables::inverseFactorial6 + h * tail;
    tail = tables::inverseFactorial5 + h * tail;
    DoubleDouble series = add ({ tables::inverseFactorial4, tables::inverseFactorial4Low }, twoProduct (h, tail));
    series = add ({ tables::inverseFactorial3, tables::inverseFactorial3Low }, multiply (h, series));
    series = add ({ 0.5, 0.0 }, multiply (h, series));
    series = add ({ 1.0, 0.0 }, multiply (h, series));
    series = add ({ 1.0, 0.0 }, multiply (h, series));
    // e^(h + r.low) = e^h · (1 + r.low), r.low being below 2^−62.
    series = fastTwoSum (series.high, series.low + series.high * r.low);

    const auto& rest = tables::powersOfTwoRest[k.index];
    DoubleDouble power = fastTwoSum (tables::quickPowersOfTwo[k.index].leading, rest.trailing);
    power.low += rest.tail;

    return { k.octave, multiply (power, series) };
}

// The quick stage of exp, and the second stage of the float results: e^(x1 + x2) / 2^octave
// to within 2^−65.4 absolute, as the unevaluated sum high + low (|low| < 2^−18), for x1 a
// double below 2^−9.5 or no finer than 2^−61 and |x2| < 2^−22. With T = leading (27 bits)
// and c = logGap:
//    e^x = 2^octave · T · e^r,  r = x1 + x2 − k·ln2/256 − c.
//  - r = rHigh − rRest to within 2^−75: rHigh = x1 − k·stepHigh is exact (k·stepHigh is,
//    and the difference is below 2^−9.4 and no finer than 2^−61); rRest = k·stepRest + c − x2.
//  - r16 is rHigh on the grid of 2^−26 (at most 17 bits); rBelow = r − r16 to within 2^−75.
//  - q = e^r − 1 − r to degree 5: truncation below 2^−66.6, roundings below 2^−71.
//  - T·e^r = high + low with high = T + T·r16 exact (T·r16 is a multiple of 2^−52 below
//    2^−8.5, and the sum stays below 2) and low = T·(rBelow + q), rounded below 2^−71.
struct QuickExp
{
    Step k;
    double high;
    double low;
};

[[gnu::always_inline]] inline QuickExp quickExp (double x1, double x2) noexcept
{
    const Step k = nearestStep (x1);
    const auto& entry = tables::quickPowersOfTwo[k.index];
    const double rHigh = x1 - k.count * tables::stepHigh;
    const double rRest = (k.count * tables::stepRest + entry.logGap) - x2;
    const double r = rHigh - rRest;
    const double r16 = (rHigh + gridShift) - gridShift;
    const double rBelow = (rHigh - r16) - rRest;

    const double rSquared = r * r;
    const double beyondLinear = rSquared * (0.5 + r * tables::inverseFactorial3)
        + (rSquared * rSquared) * (tables::inverseFactorial4 + r * tables::inverseFactorial5);

    return { k, entry.leading + entry.leading * r16, entry.leading * (rBelow + beyondLinear) };
}

using exact_math_quick::quickExpBound;

// The quick stage for float results: e^(z·ln2/512), z the argument in steps of ln2/512
// (|z| < 2^16.3), to within 2^−34.1 relative, as a normal double (it is above 2^−152).
//  - z's own rounding, and its factor's: 2·2^−53·|z| steps, 2^−45.2 relative;
//  - s = z − k is exact; e^(s·ln2/512) to degree 2 leaves 2^−34.2;
//  - the rest, a few roundings of 2^−53.
[[gnu::always_inline]] inline double quickExpNearFloat (double z) noexcept
{
    const double shifted = z + roundingShift;
    const double s = z - (shifted - roundingShift);
    const uint64_t k = bitsOf (shifted);
    // 2^octave · 2^(j/512) to nearest, straight from the bits (see the table).
    const double power = doubleFromBits (tables::nearestPowerOfTwoBits[k & (tables::fineStepsPerOctave - 1)] + (k << 43));
    const double series = (1.0 + s * tables::fineStep) + s * (s * tables::fineStepSquaredHalf);
    return power * series;
}

// The quick float stage's estimate of a normal float result: its nearest float, if no float
// rounding boundary lies within the error bound of it. The boundaries nearest it are its
// own binade's halfway points, as the bound is far below a float's place; with the
// tolerance added, the distance to the halfway point wraps below 2·tolerance exactly when
// it is within the tolerance.
[[gnu::always_inline]] inline bool settlesAsNormalFloat (double estimate) noexcept
{
    return ((bitsOf (estimate) + (quickFloatTolerance - floatHalfway)) & belowFloatPrecision) > 2 * quickFloatTolerance;
}

void record (ExactMath::Stage* stage, ExactMath::Stage value) noexcept
{
    if (stage != nullptr)
        *stage = value;
}

ExactMath::Stage accurateStage (bool settled) noexcept
{
    return settled ? ExactMath::Stage::accurate : ExactMath::Stage::unsettled;
}

// Arguments from just above `limit` (negative) up to −0, in one unsigned comparison of
// the bits; +0, NaN and everything else fall outside.
bool isNegativeAbove (float x, float limit) noexcept
{
    return bitsOf (x) - 0x80000000u < bitsOf (limit) - 0x80000000u;
}

// Everything the quick path of exp leaves: arguments out of range, results below
// 2^−1021 and estimates the quick bound cannot settle.
[[gnu::noinline]] double expRest (double x, ExactMath::Stage* stage) noexcept
{
    record (stage, ExactMath::Stage::quick);
    if (! (x <= 0.0))
        return x != x ? x : notANumber;
    if (x <= tables::expZeroBelowOrAt)
        return 0.0;

    const QuickExp quick = quickExp (x, 0.0);
    double result = 0.0;
    if (settleDouble ({ quick.k.octave, { quick.high, quick.low } }, quickExpBound, result))
        return result;

    const Scaled accurate = accurateExp (x, 0.0, 0.0);
    record (stage, accurateStage (settleDouble (accurate, accurate.value.high * accurateError, result)));
    return result;
}

// The float result from the quick estimate when it settles; otherwise from the second
// stage on the argument x1 + x2 + x3 (x1 + x2 as quickExp needs them, x3 below 2^−50);
// otherwise from the accurate stage. Rounded straight to float, or first to double.
float floatResult (double estimate, double x1, double x2, double x3, bool viaDouble, ExactMath::Stage* stage) noexcept
{
    record (stage, ExactMath::Stage::quick);
    float result = 0.0f;
    if (settleFloat ({ estimate, 0.0 }, estimate * quickFloatError, result))
        return result;

    // The second stage takes x3 with x2 (that sum's rounding, below 2^−75, fits in the
    // room of its bound); rounding through a double moves the value by at most half a
    // double's place, which the bound then covers, so a settled result is the rounding of
    // that double too.
    record (stage, ExactMath::Stage::second);
    const QuickExp second = quickExp (x1, x2 + x3);
    const double scale = powerOfTwo (second.k.octave);
    const DoubleDouble value = fastTwoSum (second.high, second.low);
    const double doubleRounding = viaDouble ? value.high * scale * 0x1p-52 : 0.0;
    if (settleFloat ({ value.high * scale, value.low * scale }, quickExpBound * scale + doubleRounding, result))
        return result;

    const Scaled accurate = accurateExp (x1, x2, x3);
    bool settled = false;
    if (viaDouble)
    {
        double nearestDouble = 0.0;
        settled = settleDouble (accurate, accurate.value.high * accurateError, nearestDouble);
        // That double is exact from here: rounding it to float (ties to even) is settled.
        settleFloat ({ nearestDouble, 0.0 }, 0.0, result);
    }
    else
    {
        // The float's scale applies to the double-double whole, not to a rounded double.
        const double accurateScale = powerOfTwo (accurate.octave);
        settled = settleFloat ({ accurate.value.high * accurateScale, accurate.value.low * accurateScale },
                               accurate.value.high * accurateScale * accurateError, result);
    }
    record (stage, accurateStage (settled));
    return result;
}

// What the quick paths of expf and exp10AsFloat leave: arguments out of range, subnormal
// results and estimates near a float's halfway point.
[[gnu::noinline]] float expfRest (float x, ExactMath::Stage* stage) noexcept
{
    if (! (x <= 0.0f))
        return x != x ? x : notANumberFloat;
    if (x <= tables::expfZeroBelowOrAt)
        return 0.0f;

    const double argument = x;
    return floatResult (quickExpNearFloat (argument * tables::fineStepsPerUnit), argument, 0.0, 0.0, false, stage);
}

[[gnu::noinline]] float exp10Rest (float e, ExactMath::Stage* stage) noexcept
{
    if (! (e <= 0.0f))
        return e != e ? e : notANumberFloat;
    if (e <= tables::exp10ZeroBelowOrAt)
        return 0.0f;

    // e·ln10High and e·ln10Mid are exact (24 × 29 bits).
    const double exponent = e;
    return floatResult (quickExpNearFloat (exponent * tables::fineStepsPerDecade), exponent * tables::ln10High,
                        exponent * tables::ln10Mid, exponent * tables::ln10Low, true, stage);
}

[[gnu::always_inline]] inline double expWithStage (double x, ExactMath::Stage* stage) noexcept
{
    if (x > tables::expZeroBelowOrAt && x <= 0.0)
    {
        const QuickExp quick = quickExp (x, 0.0);
        const double up = quick.high + (quick.low + quickExpBound);
        const double down = quick.high + (quick.low - quickExpBound);
        // From 2^−1021 up every result is normal, and scaling the rounded sum is exact.
        if (up == down && quick.k.octave >= -1021)
        {
            record (stage, ExactMath::Stage::quick);
            return up * powerOfTwo (quick.k.octave);
        }
    }
    return expRest (x, stage);
}

[[gnu::always_inline]] inline float expfWithStage (float x, ExactMath::Stage* stage) noexcept
{
    if (isNegativeAbove (x, expfNormalAbove))
    {
        const double estimate = quickExpNearFloat (static_cast<double> (x) * tables::fineStepsPerUnit);
        if (settlesAsNormalFloat (estimate))
        {
            record (stage, ExactMath::Stage::quick);
            return static_cast<float> (estimate);
        }
    }
    return expfRest (x, stage);
}

// 10^e = e^(e·ln10). A settled quick result is also the nearest float to the nearest
// double, because the tolerance keeps the estimate more than half a double's place away
// from every float boundary.
[[gnu::always_inline]] inline float exp10WithStage (float e, ExactMath::Stage* stage) noexcept
{
    if (isNegativeAbove (e, exp10NormalAbove))
    {
        const double estimate = quickExpNearFloat (static_cast<double> (e) * tables::fineStepsPerDecade);
        if (settlesAsNormalFloat (estimate))
        {
            record (stage, ExactMath::Stage::quick);
            return static_cast<float> (estimate);
        }
    }
    return exp10Rest (e, stage);
}

} // namespace

double ExactMath::exp (double x) noexcept
{
    return expWithStage (x, nullptr);
}

double ExactMath::exp (double x, Stage& stage) noexcept
{
    return expWithStage (x, &stage);
}

float ExactMath::expf (float x) noexcept
{
    return expfWithStage (x, nullptr);
}

float ExactMath::expf (float x, Stage& stage) noexcept
{
    return expfWithStage (x, &stage);
}

float ExactMath::exp10AsFloat (float e) noexcept
{
    return exp10WithStage (e, nullptr);
}

float ExactMath::exp10AsFloat (float e, Stage& stage) noexcept
{
    return exp10WithStage (e, &stage);
}
