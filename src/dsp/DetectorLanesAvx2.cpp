// Compiled with -mavx2 (and still without contraction into fused multiply-adds): only the
// two entry points below leave this unit, and only LanePath's choice calls them.

#include "dsp/DetectorLanesAvx2.h"

#include "dsp/DetectorLanes.h"
#include "dsp/Float8.h"

void DetectorLanesAvx2::shape (const float* steps, const float* starts, std::size_t groups, float* planes,
                               std::size_t planeStride) noexcept
{
    DetectorLanes<Float8>::shape (steps, starts, groups, planes, planeStride);
}

void DetectorLanesAvx2::filter (const float* planes, std::size_t planeStride, const float* coefficients,
                                const float* window, std::size_t groups, float* outputs) noexcept
{
    DetectorLanes<Float8>::filter (planes, planeStride, coefficients, window, groups, outputs);
}
