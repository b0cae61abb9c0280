// The unit's gain as a user hears it: how far silence is turned down at each
// threshold, how long the threshold takes to settle, how fast the gate opens and closes.

#include "DspTestSupport.h"

#include "dsp/NR_Unit.h"

#include <array>

namespace
{
using namespace dsp_test;

// A constant far below any noise floor: it lets the gain be read as output / input
// without moving the detector level off that of silence.
constexpr float probe = 1.0e-6f;

// Prepared as the processor does it, then used as the chain does (channel mode 1).
void prepare (NR_Unit& unit, float sampleRate, float knob, uint8_t channelMode = 1)
{
    const std::array<float, 6> initial { knob, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    unit.prepare (sampleRate, initial.data(), channelMode, 0, 0);
    unit.setParameter (0, knob);
}

float processOne (NR_Unit& unit, float input)
{
    float sample = input;
    unit.process (&sample, &sample, &sample, &sample, 1);
    return sample;
}

void processSilence (NR_Unit& unit, std::size_t length)
{
    Signal silence (length, 0.0f);
    processInBlocks (unit, silence, 512);
}

using NR_UnitGainTest = DspTest;

TEST_F (NR_UnitGainTest, SettledSilenceIsTurnedDownAccordingToTheThreshold)
{
    const struct
    {
        float knob;
        float lowestGain;
        float highestGain;
    } cases[] = {
        { 0.0f, 1.0f, 1.0f },         // no reduction at all
        { 0.5f, 9.0e-5f, 1.0e-4f },   // about −80 dB
        { 1.0f, 4.5e-17f, 6.0e-17f }, // about −326 dB
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "threshold knob " << c.knob);
        NR_Unit unit;
        prepare (unit, 48000.0f, c.knob);
        processSilence (unit, 48000);

        const float input = 1.0e-3f;
        const float gain = processOne (unit, input) / input;
        EXPECT_GE (gain, c.lowestGain);
        EXPECT_LE (gain, c.highestGain);
    }
}

TEST_F (NR_UnitGainTest, ThresholdSlewsFromZeroToItsTargetIn8528Samples)
{
    NR_Unit unit;
    prepare (unit, 48000.0f, 0.5f);
    ASSERT_EQ (unit.getThresholdLevel(), 0.0f);

    int firstAttenuated = -1;
    for (int i = 0; i < 8527; ++i)
        if (processOne (unit, probe) != probe && firstAttenuated < 0)
            firstAttenuated = i;

    EXPECT_LT (unit.getThresholdLevel(), 0.852803f);
    processOne (unit, probe);
    EXPECT_EQ (unit.getThresholdLevel(), 0.852803f);
    EXPECT_EQ (unit.getThresholdTarget(), 0.852803f);

    // While the level is still low even silence passes at unity gain.
    EXPECT_GE (firstAttenuated, 5950);
    EXPECT_LE (firstAttenuated, 6200);
}

TEST_F (NR_UnitGainTest, ThresholdFollowsAKnobChangeAtMostOneTenThousandthPerSample)
{
    NR_Unit unit;
    prepare (unit, 48000.0f, 1.0f);
    processSilence (unit, 20000);
    ASSERT_EQ (unit.getThresholdLevel(), 1.6f);

    unit.setParameter (0, 0.0f);
    EXPECT_EQ (unit.getThresholdLevel(), 1.6f) << "a new threshold waits for the next block";
    processSilence (unit, 5000);
    EXPECT_NEAR (unit.getThresholdLevel(), 1.1f, 1.0e-3f);
    processSilence (unit, 5100);
    EXPECT_EQ (unit.getThresholdLevel(), 0.6f);
}

TEST_F (NR_UnitGainTest, GateOpensDuringASineAndClosesAfterIt)
{
    constexpr double rate = 44100.0;
    NR_Unit unit;
    prepare (unit, static_cast<float> (rate), 0.5f);
    for (int i = 0; i < 44100; ++i)
        processOne (unit, probe);

    const Signal tone = sine (44100, 1000.0, rate, 0.1f);
    int opened = -1;
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        const float input = probe + tone[i];
        if (processOne (unit, input) == input && opened < 0)
            opened = static_cast<int> (i);
    }

    int closed = -1;
    for (int i = 0; i < 20000 && closed < 0; ++i)
        if (processOne (unit, probe) / probe < 0.001f)
            closed = i;

    EXPECT_GE (opened, 2800) << "gain reaches 1 after about 2900 samples of the sine";
    EXPECT_LE (opened, 3000);
    EXPECT_GE (closed, 7900) << "and falls below 0.001 about 8100 samples after it stops";
    EXPECT_LE (closed, 8300);
}

TEST_F (NR_UnitGainTest, OutputIsLimitedToPlusMinus095UnlessPassingThrough)
{
    // Separate outputs: the first carries the processed signal, the second the faded one.
    NR_Unit unit;
    prepare (unit, 48000.0f, 0.0f, 3);
    const float inputs[] = { 3.0f, -3.0f, 0.96f, -0.951f, 1.0e6f, 0.5f };
    Signal outA (std::size (inputs)), outB (std::size (inputs));

    const auto processAll = [&] {
        unit.process (inputs, inputs, outA.data(), outB.data(), static_cast<int> (std::size (inputs)));
    };
    const auto expectLimited = [&] (const char* state) {
        SCOPED_TRACE (state);
        for (std::size_t i = 0; i < std::size (inputs); ++i)
            EXPECT_EQ (outA[i], std::abs (inputs[i]) > 0.95f ? std::copysign (0.95f, inputs[i]) : inputs[i]);
    };

    for (int i = 0; i < 200; ++i)
        processAll();
    expectLimited ("processing");

    unit.setFlags (FLAG_BYPASS);
    processAll();
    expectLimited ("fading out");

    for (int i = 0; i < 60; ++i)
        processAll();
    ASSERT_FALSE (unit.isFadingOut());
    EXPECT_EQ (outA, Signal (std::begin (inputs), std::end (inputs))) << "pass-through";
    EXPECT_EQ (outB, Signal (std::begin (inputs), std::end (inputs))) << "pass-through";

    unit.setFlags (0);
    processAll();
    expectLimited ("fading in");
}

} // namespace
