#pragma once

#include <mpfr.h>

// Correctly rounded results from MPFR, the reference the walk trusts. One per thread:
// it keeps its own variables, and MPFR keeps its exponent range per thread.
class MpfrOracle
{
public:
    MpfrOracle();
    ~MpfrOracle();
    MpfrOracle (const MpfrOracle&) = delete;
    MpfrOracle& operator= (const MpfrOracle&) = delete;

    // e^x to the nearest double, subnormals included.
    double expToDouble (double x);
    // e^x to the nearest float, subnormals included.
    float expToFloat (float x);
    // 10^e to the nearest double, then to the nearest float.
    float exp10ToDoubleThenFloat (float e);
    // 10^e straight to the nearest float, subnormals included.
    float exp10ToFloat (float e);

private:
    mpfr_t argument;
    mpfr_t doubleResult;
    mpfr_t floatResult;
};
