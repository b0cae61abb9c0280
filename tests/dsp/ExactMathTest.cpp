// ExactMath against values from MPFR: arguments where the C library of the development
// machine (glibc 2.36) rounds the wrong way, the edges where results turn subnormal or
// zero, arguments outside the domain, and the flush-to-zero mode the unit runs in. The
// full proof is tools/mathwalk; the sample hash below carries its bits to any build.

#include "dsp/ExactMath.h"
#include "dsp/ExactMathTables.h"
#include "dsp/ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
namespace tables = exact_math_tables;

// The unit's arguments, computed as the unit computes them.
double fallingArgument (int32_t n) { return -static_cast<double> (n) * 0.00000273100375; }
float risingArgument (int32_t n) { return -static_cast<float> (n) * 0.000020246249f; }

template <typename T>
uint64_t bitsOf (T value)
{
    uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof value);
    return bits;
}

template <typename T>
struct Case
{
    const char* what;
    T argument;
    T expected; // from MPFR
};

const Case<double> expCases[] = {
    // glibc's exp is one place off at these step counts of the falling curve.
    { "n = 773", fallingArgument (773), 0x1.feeb97197f015p-1 },
    { "n = 201195", fallingArgument (201195), 0x1.278e7cb43b2e7p-1 },
    { "n = 406931", fallingArgument (406931), 0x1.51051269f89d6p-2 },
    { "n = 0", fallingArgument (0), 1.0 },
    { "n = 1", fallingArgument (1), 0x1.ffffa45ce3718p-1 },
    { "last normal result", -708.25, 0x1.285dc1b5961f1p-1022 },
    { "subnormal result", -708.5, 0x0.e6cf6d08897acp-1022 },
    { "smallest subnormal", -745.0, 0x0.0000000000001p-1022 },
    { "last argument above zero", std::nextafter (tables::expZeroBelowOrAt, 0.0), 0x0.0000000000001p-1022 },
    { "first argument rounding to zero", tables::expZeroBelowOrAt, 0.0 },
    { "far below", -1000.0, 0.0 },
    { "minus infinity", -std::numeric_limits<double>::infinity(), 0.0 },
};

const Case<float> expfCases[] = {
    // glibc's expf is one place off at these step counts of the rising curve.
    { "n = 1759", risingArgument (1759), 0x1.ee164p-1f },
    { "n = 505420", risingArgument (505420), 0x1.2dba68p-15f },
    { "n = 1005828", risingArgument (1005828), 0x1.899aeep-30f },
    { "n = 0", risingArgument (0), 1.0f },
    { "last normal result", -87.0f, 0x1.666d0ep-126f },
    { "subnormal result", -88.0f, 0x1.07b71p-127f },
    { "few-bit subnormal", -100.0f, 0x1.bp-145f },
    { "last argument above zero", std::nextafter (tables::expfZeroBelowOrAt, 0.0f), 0x1p-149f },
    { "first argument rounding to zero", tables::expfZeroBelowOrAt, 0.0f },
    { "minus infinity", -std::numeric_limits<float>::infinity(), 0.0f },
};

const Case<float> exp10Cases[] = {
    { "zero", -0.0f, 1.0f },
    { "smallest subnormal exponent", -0x1p-149f, 1.0f },
    { "one tenth", -1.0f, 0x1.99999ap-4f },
    { "one hundredth", -2.0f, 0x1.47ae14p-7f },
    { "silence at full threshold", -16.25f, 0x1.03558cp-54f },
    { "last normal result", -37.5f, 0x1.58577p-125f },
    { "subnormal result", -38.0f, 0x1.b38fb8p-127f },
    { "smallest subnormal", -45.0f, 0x1p-149f },
    { "last exponent above zero", std::nextafter (tables::exp10ZeroBelowOrAt, 0.0f), 0x1p-149f },
    { "first exponent rounding to zero", tables::exp10ZeroBelowOrAt, 0.0f },
    { "below the gain law's range", -46.0f, 0.0f },
    { "minus infinity", -std::numeric_limits<float>::infinity(), 0.0f },
};

template <typename T, typename Function>
void expectAll (const char* name, const std::vector<Case<T>>& cases, Function function)
{
    for (const auto& c : cases)
        EXPECT_EQ (bitsOf (function (c.argument)), bitsOf (c.expected))
            << name << " at " << c.what << " (" << std::hexfloat << c.argument << "): " << function (c.argument)
            << " instead of " << c.expected;
}

template <typename T, std::size_t count>
std::vector<Case<T>> listOf (const Case<T> (&cases)[count])
{
    return std::vector<Case<T>> (cases, cases + count);
}

// FNV-1a over the results' bits.
class Hash
{
public:
    template <typename T>
    void add (T value)
    {
        const uint64_t bits = bitsOf (value);
        for (std::size_t byte = 0; byte < sizeof (T); ++byte)
        {
            state ^= (bits >> (8 * byte)) & 0xffu;
            state *= 0x100000001b3ull;
        }
    }

    uint64_t value() const { return state; }

private:
    uint64_t state = 0xcbf29ce484222325ull;
};

// Results over an even spread of each domain (and in the subnormal and zero ranges).
uint64_t sampleHash()
{
    Hash hash;
    for (int32_t n = 0; n < 500000000; n += 4999)
        hash.add (ExactMath::exp (fallingArgument (n)));
    for (int32_t n = 0; n < 6000000; n += 97)
        hash.add (ExactMath::expf (risingArgument (n)));
    for (uint32_t bits = 0x80000001u; bits <= 0xc2380000u; bits += 10007)
    {
        float e;
        std::memcpy (&e, &bits, sizeof e);
        hash.add (ExactMath::exp10AsFloat (e));
    }
    return hash.value();
}

TEST (ExactMathTest, RoundsCorrectlyWhereTheCLibraryDoesNot)
{
    expectAll ("exp", listOf (expCases), [] (double x) { return ExactMath::exp (x); });
    expectAll ("expf", listOf (expfCases), [] (float x) { return ExactMath::expf (x); });
    expectAll ("exp10AsFloat", listOf (exp10Cases), [] (float e) { return ExactMath::exp10AsFloat (e); });
}

TEST (ExactMathTest, FlushToZeroModeChangesNoResult)
{
    // Subnormal results are built from their bits, and no step reads or makes a subnormal.
    const auto run = [] {
        Hash hash;
        for (const auto& c : expCases)
            hash.add (ExactMath::exp (c.argument));
        for (const auto& c : expfCases)
            hash.add (ExactMath::expf (c.argument));
        for (const auto& c : exp10Cases)
            hash.add (ExactMath::exp10AsFloat (c.argument));
        for (int i = 0; i < 4000; ++i)
        {
            hash.add (ExactMath::exp (-700.0 - 0.0125 * i));
            hash.add (ExactMath::expf (-85.0f - 0.005f * static_cast<float> (i)));
            hash.add (ExactMath::exp10AsFloat (-37.0f - 0.002f * static_cast<float> (i)));
        }
        return hash.value();
    };

    const uint64_t plain = run();
    const ScopedFlushDenormals flushDenormals;
    EXPECT_EQ (run(), plain);
}

TEST (ExactMathTest, ArgumentsOutsideTheDomain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float nanFloat = std::numeric_limits<float>::quiet_NaN();

    EXPECT_TRUE (std::isnan (ExactMath::exp (nan)));
    EXPECT_TRUE (std::isnan (ExactMath::expf (nanFloat)));
    EXPECT_TRUE (std::isnan (ExactMath::exp10AsFloat (nanFloat)));

    // Above zero the functions are unproved, and say so.
    EXPECT_TRUE (std::isnan (ExactMath::exp (1.0e-300)));
    EXPECT_TRUE (std::isnan (ExactMath::expf (0.5f)));
    EXPECT_TRUE (std::isnan (ExactMath::exp10AsFloat (std::numeric_limits<float>::infinity())));

    // +0 is zero.
    EXPECT_EQ (ExactMath::exp (0.0), 1.0);
    EXPECT_EQ (ExactMath::expf (0.0f), 1.0f);
    EXPECT_EQ (ExactMath::exp10AsFloat (0.0f), 1.0f);
}

TEST (ExactMathTest, SampleGivesTheBitsTheWalkProved)
{
    // Recorded on the machine where tools/mathwalk proved every one of these results; a
    // build whose arithmetic differs in any of them (another compiler, a 32-bit target,
    // x87 evaluation, contracted multiply-adds) fails here.
    constexpr uint64_t proved = 0x93eaab9c8fb23b7dull;
    EXPECT_EQ (sampleHash(), proved) << std::hex << sampleHash();
}

} // namespace
