// Compiled with -mavx2 (and still without contraction into fused multiply-adds): only the
// entry point below leaves this unit, and only LanePath's choice calls it.

#include "dsp/DetectorLanesAvx2.h"

#include "dsp/Float8.h"

void DetectorLanesAvx2::analyse (const float* input, std::size_t count, float inputScale, double fraction,
                                 const DetectorBlock& block) noexcept
{
    DetectorLanes<Float8>::analyse (input, count, inputScale, fraction, block);
}
