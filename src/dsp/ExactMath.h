#pragma once

// The three exponentials the noise-reduction unit's output depends on, correctly rounded
// (to nearest, ties to even, with the result format's subnormals) so that the output no
// longer depends on the C library, its version or the CPU it picks code paths for.
//
// Only IEEE double additions, subtractions and multiplications, comparisons and bit
// manipulation: no platform math call, no fused multiply-add, no long double, so every
// build with SSE2 arithmetic gives the same bits. No step produces or reads a subnormal
// (a subnormal result is assembled from its bits), so the flush-to-zero and
// denormals-are-zero modes the unit runs in change nothing.
//
// Each function is proved on the whole set of arguments the unit can produce, by
// tools/mathwalk checking every one of them against MPFR. Other arguments not above zero
// take the same route but are unproved; arguments above zero, which the unit never
// produces, give NaN, and NaN gives NaN.
//
// Each evaluates in stages: a quick one whose error bound settles the rounding of nearly
// every argument, and an accurate one (about 100 correct bits) for the rest.
class ExactMath
{
public:
    // e^x to the nearest double. Proved for x = −n × 0.00000273100375 (the double
    // product), n = 0 to 499,999,999: the falling curve's factor after n steps.
    static double exp (double x) noexcept;

    // e^x to the nearest float. Proved for x = −(float) n × 0.000020246249f (the float
    // product), n = 0 to 499,999,999: the rising curve's remaining share after n steps.
    static float expf (float x) noexcept;

    // 10^e to the nearest double, then that double to the nearest float: what
    // (float) pow (10.0, e) gives with a correctly rounded pow. Rounding 10^e straight to
    // float could differ where the double lands exactly on a halfway point between two
    // floats; the unit has always stored the double's rounding. Proved for every float
    // e ≤ 0: the gain law's gain.
    static float exp10AsFloat (float e) noexcept;

    // Which stage settled a result: the proof tool counts them. Float results have a
    // second stage between the two, the quick stage of the double exp (about 65 bits).
    // `unsettled` means that even the accurate stage's error bound straddled a rounding
    // boundary and the result is its nearest guess (the walks show that it never happens
    // on the proved arguments).
    enum class Stage
    {
        quick,
        second,
        accurate,
        unsettled
    };

    static double exp (double x, Stage& stage) noexcept;
    static float expf (float x, Stage& stage) noexcept;
    static float exp10AsFloat (float e, Stage& stage) noexcept;

    ExactMath() = delete;
};
