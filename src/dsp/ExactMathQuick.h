#pragma once

#include <cstdint>

// Constants of ExactMath's quick stages, shared with the lanes that run the same stages side
// by side (GainLanesAvx2, EnvelopeLanesAvx2), so both decide every argument alike.
namespace exact_math_quick
{

// The quick float stage's error in units of the last place of its double result (< 2^53
// units per binade), with room for the double rounding the gain's result allows for.
constexpr uint64_t quickFloatTolerance = (uint64_t { 1 } << 20) + 4;
// The 29 bits of a double below a float's precision, and their halfway value.
constexpr uint64_t belowFloatPrecision = (uint64_t { 1 } << 29) - 1;
constexpr uint64_t floatHalfway = uint64_t { 1 } << 28;

// Adding then subtracting 1.5·2^52 rounds a double below 2^51 in magnitude to an integer
// (ties to even); the integer sits in the low bits of the sum.
constexpr double roundingShift = 0x1.8p52;

// Adding then subtracting 1.5·2^26 rounds a double below 2^25 in magnitude to a multiple of 2^−26.
constexpr double gridShift = 0x1.8p26;

// The quick stage of exp's error bound, absolute on high + low (above the analysis' 2^−65.5).
constexpr double quickExpBound = 0x1p-64;

// Arguments above which every result is a normal float (at least 2^−126 with room):
// e^−87.33 and 10^−37.92 exceed it by more than half a percent.
constexpr float expfNormalAbove = -87.33f;
constexpr float exp10NormalAbove = -37.92f;

} // namespace exact_math_quick
