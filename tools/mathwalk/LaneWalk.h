#pragma once

#include "DomainWalk.h"

// Walks the lane versions of ExactMath's stages against the scalar functions they stand in
// for: each must give the scalar result's bits on every argument, as they run the same
// operations side by side and hand every lane they cannot settle to the scalar function.
class LaneWalk
{
public:
    // Whether this build and this CPU have the lanes to walk.
    static bool isAvailable();

    // GainLanesAvx2::gains against GainLaw::gainFor: every float exponent (all 2^32 bit
    // patterns) with a non-zero input, and a mixture of inputs (zero, NaN, tiny) on a sample.
    static DomainWalk::Report gains (const DomainWalk::Options& options);

    // EnvelopeLanesAvx2::fallingFactors against ExactMath::exp on the falling curve's argument:
    // every step count 0 to 499,999,999 (runs of counts, as the envelope asks for them), and
    // runs that reach the count's saturation.
    static DomainWalk::Report fallingFactors (const DomainWalk::Options& options);

    LaneWalk() = delete;
};
