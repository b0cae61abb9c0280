/*
 * Gives MPFR reference results for exp and 10^e rounded to nearest in double or float, and also
 * 10^e rounded first to double and then to float. Each call narrows MPFR's exponent range to the
 * target format for its duration. It rounds into a result of that format's precision and then
 * subnormalizes, so results in the subnormal range get the format's reduced precision. The object
 * owns three MPFR numbers that its methods reuse, so one object serves one thread at a time.
 */
#include "MpfrOracle.h"

namespace
{
// IEEE formats in MPFR's terms (significands in [1/2, 1)), for the duration of a call.
class ExponentRange
{
public:
    // Saves the current exponent range and restores it on destruction. Copying is deleted so that
    // only one restore happens per save.
    ExponentRange (mpfr_exp_t lowest, mpfr_exp_t highest) : savedLowest (mpfr_get_emin()), savedHighest (mpfr_get_emax())
    {
        mpfr_set_emin (lowest);
        mpfr_set_emax (highest);
    }
    ~ExponentRange()
    {
        mpfr_set_emin (savedLowest);
        mpfr_set_emax (savedHighest);
    }
    ExponentRange (const ExponentRange&) = delete;
    ExponentRange& operator= (const ExponentRange&) = delete;

private:
    mpfr_exp_t savedLowest;
    mpfr_exp_t savedHighest;
};

// With significands in [1/2, 1), the smallest subnormal double 2^−1074 has exponent −1073, and
// every finite double lies below 2^1024; for float the same bounds are 2^−149 and 2^128.
constexpr mpfr_exp_t doubleLowest = -1073;
constexpr mpfr_exp_t doubleHighest = 1024;
constexpr mpfr_exp_t floatLowest = -148;
constexpr mpfr_exp_t floatHighest = 128;
} // namespace

MpfrOracle::MpfrOracle()
{
    // 64 bits hold every double or float argument exactly.
    mpfr_init2 (argument, 64);
    mpfr_init2 (doubleResult, 53);
    mpfr_init2 (floatResult, 24);
}

MpfrOracle::~MpfrOracle()
{
    mpfr_clears (argument, doubleResult, floatResult, static_cast<mpfr_ptr> (nullptr));
}

double MpfrOracle::expToDouble (double x)
{
    const ExponentRange range (doubleLowest, doubleHighest);
    mpfr_set_d (argument, x, MPFR_RNDN);
    const int inexact = mpfr_exp (doubleResult, argument, MPFR_RNDN);
    mpfr_subnormalize (doubleResult, inexact, MPFR_RNDN);
    return mpfr_get_d (doubleResult, MPFR_RNDN);
}

float MpfrOracle::expToFloat (float x)
{
    const ExponentRange range (floatLowest, floatHighest);
    mpfr_set_flt (argument, x, MPFR_RNDN);
    const int inexact = mpfr_exp (floatResult, argument, MPFR_RNDN);
    mpfr_subnormalize (floatResult, inexact, MPFR_RNDN);
    return mpfr_get_flt (floatResult, MPFR_RNDN);
}

float MpfrOracle::exp10ToDoubleThenFloat (float e)
{
    const ExponentRange range (doubleLowest, doubleHighest);
    mpfr_set_flt (argument, e, MPFR_RNDN);
    const int inexact = mpfr_exp10 (doubleResult, argument, MPFR_RNDN);
    // The inexact flag from mpfr_exp10 lets subnormalization round correctly when the value lands
    // between subnormals.
    mpfr_subnormalize (doubleResult, inexact, MPFR_RNDN);
    // The conversion rounds to nearest with subnormals (the walk runs in the default mode).
    return static_cast<float> (mpfr_get_d (doubleResult, MPFR_RNDN));
}

float MpfrOracle::exp10ToFloat (float e)
{
    const ExponentRange range (floatLowest, floatHighest);
    mpfr_set_flt (argument, e, MPFR_RNDN);
    const int inexact = mpfr_exp10 (floatResult, argument, MPFR_RNDN);
    mpfr_subnormalize (floatResult, inexact, MPFR_RNDN);
    return mpfr_get_flt (floatResult, MPFR_RNDN);
}
