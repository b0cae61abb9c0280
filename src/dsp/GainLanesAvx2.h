#pragma once

#include <cstddef>

// The gain law's gains (GainLaw::gainFor) four at a time in AVX2 lanes: ExactMath's quick
// float stage of 10^e in four double lanes, with every lane it cannot settle (and the tail of
// the block) handed to the scalar function. Built in a unit of its own with -mavx2, and
// called only where LanePath has found AVX2 on the CPU. tools/mathwalk compares it with the
// scalar function on every float exponent below zero.
class GainLanesAvx2
{
public:
    // The gain law's exponents of envelopes[i] and thresholds[i], eight at a time: for i below
    // count rounded up to a whole eight (the arrays must reach that far).
    static void exponents (const float* envelopes, const float* thresholds, float* exponents, std::size_t count) noexcept;

    // gains[i] = GainLaw::gainFor (inputs[i], exponents[i]) for i < count.
    static void gains (const float* inputs, const float* exponents, float* gains, std::size_t count) noexcept;

    GainLanesAvx2() = delete;
};
