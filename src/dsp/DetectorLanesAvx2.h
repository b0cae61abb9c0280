#pragma once

#include "dsp/DetectorLanes.h"

#include <cstddef>

// The level detector's stages (see DetectorLanes) in eight AVX lanes. Built in a unit of its
// own with -mavx2, and called only where LanePath has found AVX2 on the CPU.
class DetectorLanesAvx2
{
public:
    static void analyse (const float* input, std::size_t count, float inputScale, double fraction,
                         const DetectorBlock& block) noexcept;

    DetectorLanesAvx2() = delete;
};
