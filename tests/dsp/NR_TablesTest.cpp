/*
 * Checks the two constant tables in NR_Tables, the threshold curve and the Hamming window. Each is
 * checked at a few spot entries and then in full against its formula. The formula's value is
 * rounded to a fixed number of decimals and turned into a float through decimal text, which is how
 * a decimal literal in source becomes a float.
 */
#include "DspTestSupport.h"

#include "dsp/NR_Tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
using dsp_test::describe;
using nr_tables::hammingWindow;
using nr_tables::thresholdTable;

// The float a compiler makes of `value` rounded to `decimals` decimals.
float roundedToDecimals (double value, int decimals)
{
    // Sixty-four bytes hold any value the formulas give (all lie in [0, 1]) at six or eight
    // decimals.
    char text[64];
    std::snprintf (text, sizeof (text), "%.*f", decimals, value);
    // strtof rounds the printed decimal correctly to the nearest float, so the result matches a
    // table entry written as that literal.
    return std::strtof (text, nullptr);
}

// One expected table entry: its index and the exact float it must hold.
struct Entry
{
    std::size_t index;
    float value;
};

// Besides the ends and a few landmarks, the entries whose last bit depends on rounding the
// exact value rather than its float (threshold 81, window 2, 3, 36 and 37).
TEST (NR_TablesTest, ThresholdTableHasTheseEntries)
{
    // clang-format off
    const Entry entries[] = { { 0, 0.0f },          { 2, 0.0f },          { 3, 0.001992f },
                              { 81, 0.157524f },    { 127, 0.252803f },   { 200, 0.489463f },
                              { 240, 0.818686f },   { 253, 1.0f },        { 255, 1.0f } };
    // clang-format on

    for (const auto& e : entries)
        EXPECT_EQ (thresholdTable[e.index], e.value) << "entry " << e.index << " is " << describe (thresholdTable[e.index]);
}

TEST (NR_TablesTest, HammingWindowHasTheseEntries)
{
    // clang-format off
    const Entry entries[] = { { 0, 0.08f },         { 2, 0.10367324f },   { 3, 0.13269023f },
                              { 19, 0.99850833f },  { 20, 0.99850833f },  { 36, 0.13269023f },
                              { 37, 0.10367324f },  { 39, 0.08f } };
    // clang-format on

    for (const auto& e : entries)
        EXPECT_EQ (hammingWindow[e.index], e.value) << "entry " << e.index << " is " << describe (hammingWindow[e.index]);
}

TEST (NR_TablesTest, ThresholdTableFollowsItsCurveRoundedToSixDecimals)
{
    for (std::size_t i = 0; i < thresholdTable.size(); ++i)
    {
        // Indices 0 to 2 clamp to x = 0 and give 0, and index 253 and above clamp to x = 1 and
        // give (1 + 1) / 2 = 1. For example, index 3 gives x = 1 / 251 ≈ 0.003984, and x^7 is
        // negligible, so (x + x^7) / 2 ≈ 0.001992032 rounds to 0.001992.
        const double x = std::min (1.0, std::max (0.0, (static_cast<double> (i) - 2.0) / 251.0));
        EXPECT_EQ (thresholdTable[i], roundedToDecimals ((x + std::pow (x, 7)) / 2.0, 6))
            << "entry " << i << " is " << describe (thresholdTable[i]);
    }
}

TEST (NR_TablesTest, HammingWindowFollowsItsFormulaRoundedToEightDecimals)
{
    const double twoPi = 6.283185307179586;
    // The denominator is 39, so j = 0 and j = 39 both give 0.54 − 0.46 = 0.08. The window is
    // symmetric, so 19 and 20 (and 2 and 37) must be equal.
    for (std::size_t j = 0; j < hammingWindow.size(); ++j)
        EXPECT_EQ (hammingWindow[j], roundedToDecimals (0.54 - 0.46 * std::cos (twoPi * static_cast<double> (j) / 39.0), 8))
            << "entry " << j << " is " << describe (hammingWindow[j]);
}

} // namespace
