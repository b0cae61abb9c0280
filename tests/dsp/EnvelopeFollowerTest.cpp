// The envelope's curves use correctly rounded factors: a rising curve held long enough
// (a sustained note) meets step counts where a C library's expf is one place off and the
// float envelope with it. The expected envelopes are (1 − w)·(5 − 3.8) + 3.8 in float with
// w the nearest float to e^(−(float) n × 0.000020246249f), from MPFR.

#include "DspTestSupport.h"

#include "dsp/EnvelopeFollower.h"

#include <cstdint>
#include <map>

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

} // namespace
