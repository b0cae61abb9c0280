/*
 * Recomputes each constant of ExactMathTables.h at 320 bits with MPFR and compares it with the
 * stored value, keeping one message per constant that differs. Constants stored as several parts
 * are checked in order against one running exact value: takeRounded subtracts each part after
 * checking it, so each next part must be the rounding of what the earlier parts leave. Underflow
 * bounds are checked as the argument nearest below an exact threshold, and the power-of-two tables
 * are checked both part by part and as raw bit patterns. The result carries the messages and the
 * number of checks made.
 */
#include "TableCheck.h"

#include "dsp/ExactMathTables.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>
#include <mpfr.h>

namespace
{
namespace tables = exact_math_tables;

// A split constant here has at most three parts of up to 53 bits each, so 320 bits leaves the
// remainder after all parts far more precise than the width any part is rounded to.
constexpr mpfr_prec_t workingBits = 320;

// An MPFR number at working precision, freed on scope exit.
class Exact
{
public:
    Exact() { mpfr_init2 (value, workingBits); }
    ~Exact() { mpfr_clear (value); }
    Exact (const Exact&) = delete;
    Exact& operator= (const Exact&) = delete;

    mpfr_ptr get() { return value; }

private:
    mpfr_t value;
};

// Collects results without stopping at the first failure, so one run reports every constant that
// is off; checked counts each comparison made, whether or not it passed.
struct Checker
{
    std::vector<std::string> mismatches;
    int checked = 0;

    // `actual` must be `exact` rounded to nearest with `bits` bits; then `exact` -= actual.
    void takeRounded (const char* name, double actual, mpfr_ptr exact, mpfr_prec_t bits)
    {
        // The exact value is rounded to `bits` bits at round-to-nearest and compared exactly with
        // the stored double. For example, with value holding the step, stepHigh is compared with
        // its 34-bit rounding; value then becomes step − stepHigh, and stepMid is compared with
        // the 34-bit rounding of that.
        ++checked;
        mpfr_t rounded;
        mpfr_init2 (rounded, bits);
        mpfr_set (rounded, exact, MPFR_RNDN);
        if (mpfr_cmp_d (rounded, actual) != 0)
        {
            char text[160];
            std::snprintf (text, sizeof text, "%s is %a, the exact value to %ld bits is %a", name, actual,
                           static_cast<long> (bits), mpfr_get_d (rounded, MPFR_RNDN));
            mismatches.emplace_back (text);
        }
        mpfr_clear (rounded);
        // This runs even after a mismatch, so later parts are judged against what the stored parts
        // actually leave, at working precision.
        mpfr_sub_d (exact, exact, actual, MPFR_RNDN);
    }

    // bits + j·2^43 must be the bits of `exact` rounded to a double.
    void nearestBits (const char* name, uint64_t bits, int j, mpfr_ptr exact)
    {
        ++checked;
        // The stored pattern lacks j·2^43, added back here as an integer before the bits are read
        // as a double; for j = 3 that adds 3·2^43 to the pattern.
        const uint64_t actualBits = bits + (static_cast<uint64_t> (j) << 43);
        double actual;
        std::memcpy (&actual, &actualBits, sizeof actual);
        // mpfr_get_d with MPFR_RNDN gives the nearest double, which must match bit for bit (as a
        // value).
        if (mpfr_get_d (exact, MPFR_RNDN) != actual)
            mismatches.emplace_back (std::string (name) + " is not the nearest double less its index");
    }

    // bound < threshold < the next value of its type towards zero.
    template <typename T>
    void largestBelow (const char* name, T bound, mpfr_ptr threshold)
    {
        ++checked;
        // next is the neighbour of bound on the side of zero, so the check demands bound <
        // threshold < next strictly: no value of T lies between bound and the threshold. Widening
        // to double is exact for both float and double.
        const T next = std::nextafter (bound, T (0));
        if (! (mpfr_cmp_d (threshold, static_cast<double> (bound)) > 0 && mpfr_cmp_d (threshold, static_cast<double> (next)) < 0))
            mismatches.emplace_back (std::string (name) + " is not the largest argument below its threshold");
    }
};
} // namespace

TableCheck::Result TableCheck::run()
{
    Checker check;
    Exact ln2, ln10, step, value;
    // ln2 and ln10 are kept at 320 bits and reused by every derived constant below.
    mpfr_const_log2 (ln2.get(), MPFR_RNDN);
    mpfr_set_ui (ln10.get(), 10, MPFR_RNDN);
    mpfr_log (ln10.get(), ln10.get(), MPFR_RNDN);

    // step is ln2 / stepsPerOctave; stepsPerUnit is checked as its reciprocal.
    mpfr_div_ui (step.get(), ln2.get(), tables::stepsPerOctave, MPFR_RNDN);
    mpfr_ui_div (value.get(), 1, step.get(), MPFR_RNDN);
    check.takeRounded ("stepsPerUnit", tables::stepsPerUnit, value.get(), 53);
    // value is reloaded before each check because takeRounded leaves only a remainder in it.
    mpfr_set (value.get(), step.get(), MPFR_RNDN);
    check.takeRounded ("step", tables::step, value.get(), 53);
    mpfr_set (value.get(), step.get(), MPFR_RNDN);
    check.takeRounded ("stepHigh", tables::stepHigh, value.get(), 34);
    check.takeRounded ("stepMid", tables::stepMid, value.get(), 34);
    check.takeRounded ("stepLow", tables::stepLow, value.get(), 53);
    // stepRest is step − stepHigh taken afresh from step, not the leftover after stepMid and
    // stepLow, so it is checked as a single 53-bit rounding.
    mpfr_sub_d (value.get(), step.get(), tables::stepHigh, MPFR_RNDN);
    check.takeRounded ("stepRest", tables::stepRest, value.get(), 53);
    Exact fineStep;
    mpfr_div_ui (fineStep.get(), ln2.get(), tables::fineStepsPerOctave, MPFR_RNDN);
    mpfr_ui_div (value.get(), 1, fineStep.get(), MPFR_RNDN);
    check.takeRounded ("fineStepsPerUnit", tables::fineStepsPerUnit, value.get(), 53);
    // fineStepsPerDecade is ln10 / fineStep, the fine steps in one power of ten.
    mpfr_div (value.get(), ln10.get(), fineStep.get(), MPFR_RNDN);
    check.takeRounded ("fineStepsPerDecade", tables::fineStepsPerDecade, value.get(), 53);
    mpfr_set (value.get(), fineStep.get(), MPFR_RNDN);
    check.takeRounded ("fineStep", tables::fineStep, value.get(), 53);
    // fineStep² / 2, rounded once to a double.
    mpfr_sqr (value.get(), fineStep.get(), MPFR_RNDN);
    mpfr_div_ui (value.get(), value.get(), 2, MPFR_RNDN);
    check.takeRounded ("fineStepSquaredHalf", tables::fineStepSquaredHalf, value.get(), 53);

    mpfr_set (value.get(), ln10.get(), MPFR_RNDN);
    check.takeRounded ("ln10", tables::ln10, value.get(), 53);
    mpfr_set (value.get(), ln10.get(), MPFR_RNDN);
    // ln10 is split into 29, 29 and 53 bits, each part the rounding of what the earlier ones
    // leave.
    check.takeRounded ("ln10High", tables::ln10High, value.get(), 29);
    check.takeRounded ("ln10Mid", tables::ln10Mid, value.get(), 29);
    check.takeRounded ("ln10Low", tables::ln10Low, value.get(), 53);

    // Thresholds: −1075·ln2, −150·ln2 and −150·ln2/ln10.
    mpfr_mul_si (value.get(), ln2.get(), -1075, MPFR_RNDN);
    // ln 2^−1075 is the log of half the smallest subnormal double, and the type of the stored
    // bound chooses the nextafter used.
    check.largestBelow ("expZeroBelowOrAt", tables::expZeroBelowOrAt, value.get());
    // ln 2^−150 is the log of half the smallest subnormal float.
    mpfr_mul_si (value.get(), ln2.get(), -150, MPFR_RNDN);
    check.largestBelow ("expfZeroBelowOrAt", tables::expfZeroBelowOrAt, value.get());
    // value still holds −150·ln2, so this gives the exponent e with 10^e = 2^−150.
    mpfr_div (value.get(), value.get(), ln10.get(), MPFR_RNDN);
    check.largestBelow ("exp10ZeroBelowOrAt", tables::exp10ZeroBelowOrAt, value.get());

    // One entry per 1/n! for n from 3 to 9; a NaN low marks a coefficient stored as a single
    // double.
    const struct
    {
        const char* name;
        unsigned long factorial;
        double high;
        double low;
    } coefficients[] = {
        { "inverseFactorial3", 6, tables::inverseFactorial3, tables::inverseFactorial3Low },
        { "inverseFactorial4", 24, tables::inverseFactorial4, tables::inverseFactorial4Low },
        { "inverseFactorial5", 120, tables::inverseFactorial5, std::numeric_limits<double>::quiet_NaN() },
        { "inverseFactorial6", 720, tables::inverseFactorial6, std::numeric_limits<double>::quiet_NaN() },
        { "inverseFactorial7", 5040, tables::inverseFactorial7, std::numeric_limits<double>::quiet_NaN() },
        { "inverseFactorial8", 40320, tables::inverseFactorial8, std::numeric_limits<double>::quiet_NaN() },
        { "inverseFactorial9", 362880, tables::inverseFactorial9, std::numeric_limits<double>::quiet_NaN() },
    };
    for (const auto& coefficient : coefficients)
    {
        mpfr_set_ui (value.get(), 1, MPFR_RNDN);
        // 1/n! at working precision; after the high part is taken off, the low part must round the
        // remainder.
        mpfr_div_ui (value.get(), value.get(), coefficient.factorial, MPFR_RNDN);
        check.takeRounded (coefficient.name, coefficient.high, value.get(), 53);
        if (! std::isnan (coefficient.low))
            check.takeRounded ((std::string (coefficient.name) + "Low").c_str(), coefficient.low, value.get(), 53);
    }

    for (int j = 0; j < tables::stepsPerOctave; ++j)
    {
        // value = 2^(j / stepsPerOctave), the exact power the entry j stands for.
        mpfr_set_si (value.get(), j, MPFR_RNDN);
        mpfr_div_ui (value.get(), value.get(), tables::stepsPerOctave, MPFR_RNDN);
        mpfr_exp2 (value.get(), value.get(), MPFR_RNDN);
        const auto index = static_cast<std::size_t> (j);
        const std::string name = "[" + std::to_string (j) + "]";

        // ln(leading) − j·ln2/256, from the leading part before it is taken off.
        const double leading = tables::quickPowersOfTwo[index].leading;
        // gap is ln(leading) − j·step using the 320-bit step; it uses the stored leading, so it
        // does not depend on value.
        Exact gap;
        mpfr_set_d (gap.get(), leading, MPFR_RNDN);
        mpfr_log (gap.get(), gap.get(), MPFR_RNDN);
        Exact octaveShare;
        mpfr_mul_si (octaveShare.get(), step.get(), j, MPFR_RNDN);
        mpfr_sub (gap.get(), gap.get(), octaveShare.get(), MPFR_RNDN);
        check.takeRounded (("quickPowersOfTwo" + name + ".logGap").c_str(), tables::quickPowersOfTwo[index].logGap,
                           gap.get(), 53);

        // 2^(j/N) is split in three: a 27-bit leading part, then trailing and tail as 53-bit
        // roundings of what remains each time.
        check.takeRounded (("quickPowersOfTwo" + name + ".leading").c_str(), leading, value.get(), 27);
        check.takeRounded (("powersOfTwoRest" + name + ".trailing").c_str(), tables::powersOfTwoRest[index].trailing,
                           value.get(), 53);
        check.takeRounded (("powersOfTwoRest" + name + ".tail").c_str(), tables::powersOfTwoRest[index].tail,
                           value.get(), 53);
    }

    for (int j = 0; j < tables::fineStepsPerOctave; ++j)
    {
        // Each fine entry must be 2^(j / fineStepsPerOctave) rounded to a double, once j·2^43 is
        // added back to its stored bits.
        mpfr_set_si (value.get(), j, MPFR_RNDN);
        mpfr_div_ui (value.get(), value.get(), tables::fineStepsPerOctave, MPFR_RNDN);
        mpfr_exp2 (value.get(), value.get(), MPFR_RNDN);
        check.nearestBits (("nearestPowerOfTwoBits[" + std::to_string (j) + "]").c_str(),
                           tables::nearestPowerOfTwoBits[static_cast<std::size_t> (j)], j, value.get());
    }

    // The checks count every comparison made, whether or not it passed.
    return { check.mismatches, check.checked };
}
