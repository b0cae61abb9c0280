#pragma once

#include <array>

// The walk's cheap check: e^x and 10^e in x87 extended precision (64-bit significands),
// with its own table and reduction, independent of the functions under test. Its error
// bound decides the rounding of nearly every argument; MPFR decides the rest.
//
// Error analysis (u = 2^−64, one rounding of an extended operation; |r| <= ln2/512 + 2^−30):
//  - table entries 2^(j/256) rounded to nearest: u;
//  - r = x − k·ln2/256: k·stepHigh is exact (|k| < 2^19, 45-bit constant) and so is the
//    subtraction from x's high part (the difference is below 2^−9.5 and no finer than that
//    part's last place); the other terms and the final rounding add below 2^−73.4 to r,
//    hence below 2^−73.4 relative to e^r;
//  - e^r by Taylor to degree 6: remainder below 2^−79; Horner's roundings below
//    u·(1 + 2·2^−9.4) in all, since the last addition of 1 dominates;
//  - the product with the table entry: u.
// Total below 3.01·u + 2^−73.4 < 2^−62.4: relativeError = 2^−62 holds with room.
class LongDoubleExp
{
public:
    static constexpr long double relativeError = 0x1p-62L;

    // Fills the tables from MPFR.
    LongDoubleExp();

    // e^x for a double x in [−2^19·ln2/256, 0].
    long double exp (double x) const;
    // 10^e for a float e in [−2^19·ln2/256/ln10, 0].
    long double exp10 (float e) const;

private:
    long double expOfSum (long double high, long double low) const;

    std::array<long double, 256> powersOfTwo {};
    long double stepsPerUnit = 0.0L;
    long double stepHigh = 0.0L;
    long double stepLow = 0.0L;
    long double ln10High = 0.0L;
    long double ln10Low = 0.0L;
};
