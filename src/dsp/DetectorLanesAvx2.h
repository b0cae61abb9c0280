#pragma once

#include <cstddef>

// The level detector's wide stages (see DetectorLanes) in eight AVX lanes. Built in a unit
// of its own with -mavx2, and called only where LanePath has found AVX2 on the CPU.
class DetectorLanesAvx2
{
public:
    static void shape (const float* steps, const float* starts, std::size_t groups, float* planes,
                       std::size_t planeStride) noexcept;
    static void filter (const float* planes, std::size_t planeStride, const float* coefficients, const float* window,
                        std::size_t groups, float* outputs) noexcept;

    DetectorLanesAvx2() = delete;
};
