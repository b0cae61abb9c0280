#pragma once

#include <array>
#include <cstddef>

// The noise-reduction unit's two constant tables. They are literal values (see
// tools/generate_nr_tables.py) because the unit's output depends on their exact bits.
namespace nr_tables
{

// One entry per step of trunc(threshold knob × 255).
constexpr std::size_t thresholdTableSize = 256;

// Length of the detector's low-pass filter and of its window.
constexpr std::size_t filterTaps = 40;

// Threshold curve (x + x^7) / 2 with x = (i − 2) / 251 limited to 0..1, rounded to 6 decimals.
extern const std::array<float, thresholdTableSize> thresholdTable;

// Hamming window 0.54 − 0.46 cos(2πj / 39), rounded to 8 decimals.
extern const std::array<float, filterTaps> hammingWindow;

} // namespace nr_tables
