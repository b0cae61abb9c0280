// The chain: control operations reach both units (or are answered by the first), and a
// block's channels are divided between the units — mono through the first unit only.

#include "DspTestSupport.h"

#include "dsp/AudioProcessorDuplicator.h"
#include "dsp/NR_Unit.h"

#include <array>
#include <cstring>
#include <string>

namespace
{
using namespace dsp_test;

// A single rate is shared by the chain and the lone reference units so their outputs can be
// compared bit for bit.
constexpr float rate = 48000.0f;
// There are six slots, matching getNumParameters. Slot 0 starts at one half and the rest start at
// zero.
const std::array<float, 6> initialParameters { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

void prepareLikeTheProcessor (IAudioProcessor& processor)
{
    // Channel mode 3 is what the chain reports back; it is not what the chain gives its units.
    processor.prepare (rate, initialParameters.data(), 3, 0, 0);
    processor.setParameter (0, initialParameters[0]);
    processor.setFlags (0);
}

// A lone unit prepared as the chain prepares its units (channel mode 1).
void prepareLikeAChainUnit (NR_Unit& unit)
{
    // Mode 1 matches what the first test shows each chain unit receives, so a lone unit prepared
    // this way is a valid reference.
    unit.prepare (rate, initialParameters.data(), 1, 0, 0);
    unit.setParameter (0, initialParameters[0]);
    unit.setFlags (0);
}

// The noise seeds are fixed (31 and 32) so runs repeat. The left and right material differ, so a
// swapped routing would show.
Signal leftMaterial (std::size_t length) { return sum (pluckedPhrase (length, rate, 0.5f, 0.1, 0.05), noise (length, 0.003f, 31)); }
Signal rightMaterial (std::size_t length) { return sum (pluckedPhrase (length, rate, 0.3f, 0.07, 0.09), noise (length, 0.002f, 32)); }

// Processing is in place: each output pointer is its input.
void processStereo (AudioProcessorDuplicator& chain, Signal& left, Signal& right)
{
    chain.process (left.data(), right.data(), left.data(), right.data(), static_cast<int> (left.size()));
}

::testing::AssertionResult sameState (const NR_Unit& actual, const NR_Unit& expected)
{
    // The first state that differs is reported: envelope, then threshold level or target, then
    // detector history.
    if (! sameValue (actual.getEnvelope(), expected.getEnvelope()))
        return ::testing::AssertionFailure() << "envelope " << actual.getEnvelope() << " vs " << expected.getEnvelope();
    if (! sameValue (actual.getThresholdLevel(), expected.getThresholdLevel())
        || ! sameValue (actual.getThresholdTarget(), expected.getThresholdTarget()))
        return ::testing::AssertionFailure() << "threshold differs";
    if (actual.getHistory() != expected.getHistory())
        return ::testing::AssertionFailure() << "detector history differs";
    return ::testing::AssertionSuccess();
}

using AudioProcessorDuplicatorTest = DspTest;

TEST_F (AudioProcessorDuplicatorTest, PreparesEveryUnitForOneChannelButReportsStereo)
{
    AudioProcessorDuplicator chain;
    // The units store the flags as 0x21 without the bypass bit, while the chain itself keeps
    // channel mode 3.
    chain.prepare (rate, initialParameters.data(), 3, FLAG_BYPASS | 0x21u, 6);

    EXPECT_EQ (chain.getChannelMode(), 3);
    for (std::size_t i = 0; i < AudioProcessorDuplicator::numUnits; ++i)
    {
        SCOPED_TRACE (::testing::Message() << "unit " << i);
        const NR_Unit& unit = chain.getUnit (i);
        EXPECT_EQ (unit.getChannelMode(), 1);
        EXPECT_EQ (unit.getSampleRate(), rate);
        EXPECT_EQ (unit.getAuxMode(), 6);
        EXPECT_EQ (unit.getFlags(), 0x21);
        // All units end up with the same threshold target, which shows each received the initial
        // parameters.
        EXPECT_EQ (unit.getThresholdTarget(), 0.852803f);
    }

    // Channel mode cannot be changed after prepare: the chain keeps reporting 3 and its units stay
    // at 1.
    chain.setChannelMode (2);
    EXPECT_EQ (chain.getChannelMode(), 3);
    EXPECT_EQ (chain.getUnit (0).getChannelMode(), 1) << "the chain's mode is not forwarded";
}

TEST_F (AudioProcessorDuplicatorTest, SendsSettingsToBothUnitsAndAnswersFromTheFirst)
{
    AudioProcessorDuplicator chain;
    prepareLikeTheProcessor (chain);

    chain.setParameter (0, 0.3f);
    // Slot 5 is the last valid slot.
    chain.setParameter (5, 0.8f);
    chain.setAuxMode (2);
    chain.setFlags (FLAG_BYPASS | 0x44u);
    chain.setSampleRate (96000.0f);

    for (std::size_t i = 0; i < AudioProcessorDuplicator::numUnits; ++i)
    {
        SCOPED_TRACE (::testing::Message() << "unit " << i);
        const NR_Unit& unit = chain.getUnit (i);
        EXPECT_EQ (unit.getParameter (0), 0.3f);
        EXPECT_EQ (unit.getParameter (5), 0.8f);
        EXPECT_EQ (unit.getAuxMode(), 2);
        EXPECT_EQ (unit.getFlags(), 0x44);
        // The bypass bit starts a fade-out in every unit instead of staying among the stored
        // flags.
        EXPECT_TRUE (unit.isFadingOut());
    }

    EXPECT_EQ (chain.getParameter (0), 0.3f);
    // Slot 6 is past the last slot and reads as 0.
    EXPECT_EQ (chain.getParameter (6), 0.0f);
    EXPECT_EQ (chain.getAuxMode(), 2);
    EXPECT_EQ (chain.getFlags(), 0x44);
    // The new rate is only requested here, so the chain still reports the old one.
    EXPECT_EQ (chain.getSampleRate(), rate) << "adopted only at the end of the fade-out";
    EXPECT_EQ (chain.getNumParameters(), 6);

    // The buffer is prefilled so an out-of-range call that writes nothing leaves it recognisably
    // unchanged.
    char name[16] = "untouched";
    chain.getParameterName (0, name);
    EXPECT_STREQ (name, "Threshold");
    chain.getParameterShortName (3, name);
    EXPECT_STREQ (name, "Null");
    std::strcpy (name, "untouched");
    chain.getParameterName (6, name);
    EXPECT_STREQ (name, "untouched");

    EXPECT_FALSE (chain.reservedFlag());
    EXPECT_EQ (chain.reservedCount(), 1);
    // Slot 17 lies outside the six slots yet reports a default of one half.
    EXPECT_EQ (chain.getParameterDefault (17), 0.5f);
}

TEST_F (AudioProcessorDuplicatorTest, ResetParametersSetsEverySlotOfBothUnitsToOneHalf)
{
    AudioProcessorDuplicator chain;
    // No prepare is needed before setting parameters or resetting them.
    for (int slot = 0; slot < 6; ++slot)
        chain.setParameter (slot, 0.9f);

    chain.resetParameters();

    for (std::size_t i = 0; i < AudioProcessorDuplicator::numUnits; ++i)
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_EQ (chain.getUnit (i).getParameter (slot), 0.5f) << "unit " << i << ", slot " << slot;
}

TEST_F (AudioProcessorDuplicatorTest, ProcessChannelDoesNothing)
{
    AudioProcessorDuplicator chain;
    prepareLikeTheProcessor (chain);
    const Signal input = leftMaterial (512);
    Signal output (512, 0.25f);

    // The call must write no output and leave the first unit's history equal to a freshly
    // constructed unit's.
    chain.processChannel (input.data(), output.data(), 512);

    EXPECT_EQ (output, Signal (512, 0.25f));
    EXPECT_EQ (chain.getUnit (0).getHistory(), NR_Unit().getHistory());
}

TEST_F (AudioProcessorDuplicatorTest, StereoSendsEachChannelThroughItsOwnUnit)
{
    AudioProcessorDuplicator chain;
    prepareLikeTheProcessor (chain);
    NR_Unit left, right;
    prepareLikeAChainUnit (left);
    prepareLikeAChainUnit (right);

    // The signals are fed in 512-sample blocks, the same split processInBlocks uses for the lone
    // units. The last block is 30000 - 58 * 512 = 304 samples.
    Signal chainLeft = leftMaterial (30000), chainRight = rightMaterial (30000);
    Signal unitLeft = chainLeft, unitRight = chainRight;
    for (std::size_t start = 0; start < chainLeft.size(); start += 512)
    {
        const int count = static_cast<int> (std::min<std::size_t> (512, chainLeft.size() - start));
        chain.process (&chainLeft[start], &chainRight[start], &chainLeft[start], &chainRight[start], count);
    }
    processInBlocks (left, unitLeft, 512);
    processInBlocks (right, unitRight, 512);

    EXPECT_TRUE (bitIdentical (chainLeft, unitLeft));
    EXPECT_TRUE (bitIdentical (chainRight, unitRight));
    EXPECT_TRUE (sameState (chain.getUnit (0), left));
    EXPECT_TRUE (sameState (chain.getUnit (1), right));
}

TEST_F (AudioProcessorDuplicatorTest, SeparateOutputBuffersGiveTheSameResultAsInPlace)
{
    AudioProcessorDuplicator inPlace, separate;
    prepareLikeTheProcessor (inPlace);
    prepareLikeTheProcessor (separate);

    const Signal left = leftMaterial (10000), right = rightMaterial (10000);
    Signal bufferLeft = left, bufferRight = right;
    // Both runs receive identical input, so any difference can only come from output buffers that
    // differ from the inputs.
    processStereo (inPlace, bufferLeft, bufferRight);
    Signal outLeft (left.size()), outRight (right.size());
    separate.process (left.data(), right.data(), outLeft.data(), outRight.data(), static_cast<int> (left.size()));

    EXPECT_TRUE (bitIdentical (outLeft, bufferLeft));
    EXPECT_TRUE (bitIdentical (outRight, bufferRight));
}

TEST_F (AudioProcessorDuplicatorTest, MonoBlockRunsThroughTheFirstUnitOnly)
{
    AudioProcessorDuplicator chain;
    prepareLikeTheProcessor (chain);
    chain.setFlags (FLAG_BYPASS); // so the two outputs of the first unit differ
    NR_Unit first, untouched;
    prepareLikeAChainUnit (first);
    prepareLikeAChainUnit (untouched);
    first.setFlags (FLAG_BYPASS);
    untouched.setFlags (FLAG_BYPASS);

    const Signal input = leftMaterial (4000);
    Signal outLeft (input.size()), outRight (input.size());
    // Passing one buffer as both inputs is what makes this block mono.
    chain.process (input.data(), input.data(), outLeft.data(), outRight.data(), static_cast<int> (input.size()));
    Signal faded (input.size()), processed (input.size());
    // The reference unit is called the same way, so its two outputs line up with the chain's.
    first.process (input.data(), input.data(), faded.data(), processed.data(), static_cast<int> (input.size()));

    EXPECT_TRUE (bitIdentical (outRight, processed)) << "channel mode 1: the second output is the primary one";
    EXPECT_TRUE (bitIdentical (outLeft, faded));
    EXPECT_TRUE (sameState (chain.getUnit (0), first));
    EXPECT_TRUE (sameState (chain.getUnit (1), untouched));
    // The second unit's fade stays at 1.0.
    EXPECT_EQ (chain.getUnit (1).getFade(), 1.0f) << "not even the fade advances";
}

TEST_F (AudioProcessorDuplicatorTest, SecondUnitResumesFromItsOlderStateAfterMonoBlocks)
{
    // The reference unit sees only the two stereo blocks. The chain's second unit must skip the
    // mono block and resume from its state after block 1.
    AudioProcessorDuplicator chain;
    prepareLikeTheProcessor (chain);
    NR_Unit right;
    prepareLikeAChainUnit (right);

    Signal left1 = leftMaterial (6000), right1 = rightMaterial (6000);
    Signal right1Alone = right1;
    processStereo (chain, left1, right1);
    // A block size of 6000 processes the whole signal in one call, matching the single
    // processStereo call.
    processInBlocks (right, right1Alone, 6000);

    Signal mono = leftMaterial (5000);
    // The mono block is processed in place on a single buffer.
    chain.process (mono.data(), mono.data(), mono.data(), mono.data(), static_cast<int> (mono.size()));

    Signal left3 = leftMaterial (6000), right3 = rightMaterial (6000);
    Signal right3Alone = right3;
    processStereo (chain, left3, right3);
    processInBlocks (right, right3Alone, 6000);

    EXPECT_TRUE (bitIdentical (right3, right3Alone));
}

// Each routing of a key: which key channel each unit's detector follows (or none: unkeyed), for a
// stereo and a mono main signal. A keyed unit is checked against a lone unit keyed the same way.
struct KeyRouting
{
    const char* name;
    bool monoMain;
    // Key channel indices.
    int keyLeft;  // 0: the key's first channel, 1: its second, -1: no key at all
    int keyRight; // as above; the same channel twice is a mono key
    // This is the key channel the first unit's detector should follow; -1 means unkeyed.
    int firstUnitKey;
    // This is the same for the second unit.
    int secondUnitKey;
};

TEST_F (AudioProcessorDuplicatorTest, EachUnitsDetectorFollowsItsKeyChannel)
{
    // clang-format off
    const KeyRouting routings[] = {
        { "stereo key", false, 0, 1, 0, 1 },
        { "mono key feeds both units", false, 0, 0, 0, 0 },
        { "no key is process()", false, -1, -1, -1, -1 },
        { "mono main takes the first key channel", true, 0, 1, 0, -1 },
    };
    // clang-format on
    constexpr std::size_t length = 20000;
    // The two key channels carry different phrases, so following the wrong one would change the
    // result.
    const Signal keys[] = { pluckedPhrase (length, rate, 0.4f, 0.08, 0.06), pluckedPhrase (length, rate, 0.6f, 0.05, 0.1) };
    // Channel -1 maps to null, the input the "no key is process()" case shows the chain handles as
    // unkeyed.
    const auto keyOf = [&] (int channel) { return channel < 0 ? nullptr : keys[channel].data(); };

    for (const auto& routing : routings)
    {
        SCOPED_TRACE (routing.name);
        AudioProcessorDuplicator chain;
        prepareLikeTheProcessor (chain);
        NR_Unit first, second;
        prepareLikeAChainUnit (first);
        prepareLikeAChainUnit (second);

        // With a mono main, right is a copy of left and is not used by the chain.
        Signal left = leftMaterial (length), right = routing.monoMain ? left : rightMaterial (length);
        Signal expectedLeft = left, expectedRight = right;
        // With a mono main, the chain's right pointers point into left, so both inputs are the
        // same buffer.
        float* const chainRight = routing.monoMain ? left.data() : right.data();
        for (std::size_t start = 0; start < length; start += 512)
        {
            const int count = static_cast<int> (std::min<std::size_t> (512, length - start));
            // Each key pointer is offset into the current block, and null stays null.
            const auto at = [start] (const float* channel) { return channel == nullptr ? nullptr : channel + start; };
            chain.processKeyed (at (keyOf (routing.keyLeft)), at (keyOf (routing.keyRight)), &left[start],
                                chainRight + start, &left[start], chainRight + start, count);

            float* const l = &expectedLeft[start];
            float* const r = &expectedRight[start];
            // The lone unit runs in place on its own copy, with one buffer in all four main
            // positions, as a mode-1 unit.
            first.processKeyed (at (keyOf (routing.firstUnitKey)), l, l, l, l, count);
            // With a mono main the second unit never runs, so the check below shows the chain left
            // its second unit untouched.
            if (! routing.monoMain)
                second.processKeyed (at (keyOf (routing.secondUnitKey)), r, r, r, r, count);
        }

        EXPECT_TRUE (bitIdentical (left, expectedLeft));
        EXPECT_TRUE (sameState (chain.getUnit (0), first));
        EXPECT_TRUE (sameState (chain.getUnit (1), second));
        if (! routing.monoMain)
        {
            EXPECT_TRUE (bitIdentical (right, expectedRight));
        }
    }
}

TEST_F (AudioProcessorDuplicatorTest, BlockWithoutChannelsIsIgnored)
{
    AudioProcessorDuplicator chain;
    prepareLikeTheProcessor (chain);
    // With null channels and a count of 512, nothing is processed. The first unit's threshold
    // level stays at 0.
    chain.process (nullptr, nullptr, nullptr, nullptr, 512);
    EXPECT_EQ (chain.getUnit (0).getThresholdLevel(), 0.0f);
}

} // namespace
