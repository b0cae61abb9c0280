// The envelope's curves use correctly rounded factors: a rising curve held long enough
// (a sustained note) meets step counts where a C library's expf is one place off and the
// float envelope with it. The expected envelopes are (1 − w)·(5 − 3.8) + 3.8 in float with
// w the nearest float to e^(−(float) n × 0.000020246249f), from MPFR.
//
// A block followed at once takes a running curve's steps in groups; it must give exactly
// what advancing sample by sample gives, wherever in a group the curve stops or leaves a table.

#include "DspTestSupport.h"

#include "dsp/EnvelopeFollower.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace
{
using namespace dsp_test;

using EnvelopeFollowerTest = DspTest;

TEST_F (EnvelopeFollowerTest, RisingCurveFollowsTheCorrectlyRoundedFactor)
{
    // Step count → envelope; glibc 2.36's expf gives one float place less at each.
    const std::map<int32_t, float> expected {
        { 59646, 0x1.290b2ap+2f },
        { 109434, 0x1.379f4ep+2f },
        { 232797, 0x1.3f4f8ap+2f },
        { 298146, 0x1.3fd102p+2f },
    };

    // A level above everything the curve reaches in these steps keeps it rising from the
    // resting 3.8; the call for step count n is the (n + 1)th.
    EnvelopeFollower envelope;
    const float level = 4.999f;
    for (int32_t n = 0; n <= expected.rbegin()->first; ++n)
    {
        const float value = envelope.advance (level);
        const auto found = expected.find (n);
        if (found != expected.end())
        {
            EXPECT_TRUE (sameValue (value, found->second)) << "step " << n << ": " << describe (value);
        }
    }
    EXPECT_EQ (envelope.getStepCount(), expected.rbegin()->first + 1);
}

// Runs of `below` then `above`, each run one sample longer than the last, from 1 to `longest`.
Signal alternatingRuns (float below, float above, std::size_t longest, std::size_t length)
{
    Signal levels;
    for (std::size_t run = 1; levels.size() < length; run = run % longest + 1)
    {
        levels.insert (levels.end(), run, below);
        levels.insert (levels.end(), run, above);
    }
    levels.resize (length);
    return levels;
}

Signal constant (std::size_t length, float level) { return Signal (length, level); }

// Levels a few float steps either side of the envelope they lead to, mostly below it.
Signal huggingLevels (std::size_t length)
{
    EnvelopeFollower follower;
    const Signal wobble = noise (length, 2.0e-5f, 33);
    Signal levels;
    for (const float offset : wobble)
    {
        levels.push_back (follower.getEnvelope() + offset - 1.0e-5f);
        follower.advance (levels.back());
    }
    return levels;
}

Signal specialLevels()
{
    Signal levels = sum (constant (3000, 3.8f), noise (3000, 0.5f, 21));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<std::size_t, float> inserts[] = { { 100, nan }, { 101, nan }, { 500, inf }, { 900, -inf }, { 1300, 3.8f }, { 1301, 3.8f }, { 2000, 0.0f } };
    for (const auto& [index, value] : inserts)
        levels[index] = value;
    return levels;
}

TEST_F (EnvelopeFollowerTest, FollowingABlockGivesWhatAdvancingGivesSampleBySample)
{
    const std::pair<std::string, Signal> signals[] = {
        { "short runs on both sides", alternatingRuns (3.0f, 4.6f, 9, 6000) },
        { "runs close to the envelope", alternatingRuns (3.79f, 3.81f, 13, 6000) },
        { "a fall past the falling table", constant (10000, 0.0f) },
        { "rises past the rising table",
          concatenate ({ constant (1500, 4.9f), constant (300, 0.0f), constant (1500, 4.9f) }) },
        { "noise around the envelope", sum (constant (20000, 3.8f), noise (20000, 0.2f, 7)) },
        { "levels hugging the envelope", huggingLevels (20000) },
        { "special levels", specialLevels() },
    };
    const std::size_t blockSizes[] = { 1, 3, 4, 5, 7, 64, 128, 509 };

    for (const auto& [name, levels] : signals)
    {
        EnvelopeFollower stepwise;
        Signal expected;
        for (const float level : levels)
            expected.push_back (stepwise.advance (level));

        for (const std::size_t blockSize : blockSizes)
        {
            SCOPED_TRACE (name + ", blocks of " + std::to_string (blockSize));
            EnvelopeFollower follower;
            Signal envelopes (levels.size());
            for (std::size_t start = 0; start < levels.size(); start += blockSize)
                follower.follow (levels.data() + start, envelopes.data() + start,
                                 static_cast<int> (std::min (blockSize, levels.size() - start)));

            EXPECT_TRUE (bitIdentical (envelopes, expected));
            EXPECT_EQ (follower.getStepCount(), stepwise.getStepCount());
        }
    }
}

} // namespace
