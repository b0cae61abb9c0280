#include "dsp/NR_Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
using nr_tables::hammingWindow;
using nr_tables::thresholdTable;

// The float a compiler makes of `value` printed with `decimals` decimals.
float roundedToDecimals (double value, int decimals)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.*f", decimals, value);
    return std::strtof (text, nullptr);
}

TEST (NR_TablesTest, ThresholdTableHasTheStatedEntries)
{
    const struct
    {
        std::size_t index;
        float value;
    } cases[] = { { 0, 0.0f },        { 1, 0.0f },        { 2, 0.0f },        { 3, 0.001992f }, { 127, 0.252803f },
                  { 200, 0.489463f }, { 240, 0.818686f }, { 253, 1.0f },      { 254, 1.0f },    { 255, 1.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (thresholdTable[c.index], c.value) << "entry " << c.index;
}

TEST (NR_TablesTest, ThresholdTableFollowsItsCurveRoundedToSixDecimals)
{
    for (std::size_t i = 0; i < thresholdTable.size(); ++i)
    {
        const double x = std::min (1.0, std::max (0.0, (static_cast<double> (i) - 2.0) / 251.0));
        EXPECT_EQ (thresholdTable[i], roundedToDecimals ((x + std::pow (x, 7)) / 2.0, 6)) << "entry " << i;
    }
}

TEST (NR_TablesTest, HammingWindowHasTheStatedEntries)
{
    EXPECT_EQ (hammingWindow[0], 0.08f);
    EXPECT_EQ (hammingWindow[19], 0.99850833f);
    EXPECT_EQ (hammingWindow[20], 0.99850833f);
    EXPECT_EQ (hammingWindow[39], 0.08f);
}

TEST (NR_TablesTest, HammingWindowFollowsItsFormulaRoundedToEightDecimals)
{
    const double twoPi = 6.283185307179586;
    for (std::size_t j = 0; j < hammingWindow.size(); ++j)
        EXPECT_EQ (hammingWindow[j], roundedToDecimals (0.54 - 0.46 * std::cos (twoPi * static_cast<double> (j) / 39.0), 8))
            << "entry " << j;
}

} // namespace
