#pragma once

#include <cstddef>
#include <cstdint>

// The falling curve's factors e^(−n × rate) for a run of consecutive step counts, four at a
// time in AVX2 double lanes: ExactMath's quick stage of exp, with every lane it cannot settle
// handed to the scalar function. Built in a unit of its own with -mavx2, and called only
// where LanePath has found AVX2 on the CPU. tools/mathwalk compares it with the scalar
// function on every step count the envelope can reach.
class EnvelopeLanesAvx2
{
public:
    // factors[j] = ExactMath::exp (−(double) n × rate) for n = min (firstStep + j, lastStep),
    // j < count; firstStep >= 0.
    static void fallingFactors (int32_t firstStep, int32_t lastStep, double rate, double* factors,
                                std::size_t count) noexcept;

    EnvelopeLanesAvx2() = delete;
};
