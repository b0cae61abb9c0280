// The unit's control surface: parameter slots and names, mode bytes, the flag word,
// prepare(), and the base behaviours it inherits from IAudioProcessor.

#include "DspTestSupport.h"

#include "dsp/NR_Tables.h"
#include "dsp/NR_Unit.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace
{
using namespace dsp_test;

using NR_UnitInterfaceTest = DspTest;

TEST_F (NR_UnitInterfaceTest, StartsProcessingWithItsConstructionDefaults)
{
    // A unit that is never prepared must already be usable: it reports 44100 Hz, channel mode 3,
    // no flags, six zeroed slots and a full fade, so processing starts without a fade-in.
    const NR_Unit unit;
    EXPECT_EQ (unit.getSampleRate(), 44100.0f);
    EXPECT_EQ (unit.getChannelMode(), 3);
    EXPECT_EQ (unit.getAuxMode(), 0);
    EXPECT_EQ (unit.getFlags(), 0);
    EXPECT_EQ (unit.getNumParameters(), 6);
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ (unit.getParameter (slot), 0.0f);
    EXPECT_EQ (unit.getThresholdLevel(), 0.0f);
    // The threshold level starts at zero while the envelope starts at 3.8, so the two do not begin
    // from the same value.
    EXPECT_EQ (unit.getEnvelope(), 3.8f);
    EXPECT_EQ (unit.getFade(), 1.0f);
    EXPECT_FALSE (unit.isFadingIn());
    EXPECT_FALSE (unit.isFadingOut());
    // A value-initialised array is all zeros, so every one of the 40 detector history entries must
    // start cleared.
    EXPECT_EQ (unit.getHistory(), (std::array<float, 40> {}));
}

TEST_F (NR_UnitInterfaceTest, StoresSixParameterSlotsAndIgnoresOtherIndices)
{
    NR_Unit unit;
    for (int slot = 0; slot < 6; ++slot)
        unit.setParameter (slot, 0.1f * static_cast<float> (slot + 1));
    // Each out-of-range write must be dropped and each out-of-range read must give 0, including
    // the most negative int; the loop that follows shows that no write landed in one of the six
    // real slots.
    for (const int outside : { -1, 6, 1000, std::numeric_limits<int>::min() })
    {
        unit.setParameter (outside, 9.0f);
        EXPECT_EQ (unit.getParameter (outside), 0.0f) << "index " << outside;
    }
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ (unit.getParameter (slot), 0.1f * static_cast<float> (slot + 1)) << "slot " << slot;
}

TEST_F (NR_UnitInterfaceTest, NamesSlotsAndLeavesTheDestinationAloneForOtherIndices)
{
    const NR_Unit unit;
    // clang-format off
    const std::pair<int, const char*> cases[] = { { 0, "Threshold" }, { 1, "Null" }, { 5, "Null" },
                                                  { -1, nullptr },    { 6, nullptr } };
    // clang-format on
    const std::string untouched (15, '#');

    // Each case is tried through both getters, which must behave the same: same names, same
    // refusal of bad indices.
    for (const auto& [index, expected] : cases)
        for (const bool shortName : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "index " << index << (shortName ? ", short name" : ""));
            std::array<char, 16> destination {};
            // The buffer is prefilled with 15 '#' and a terminator, so any byte the getter writes,
            // or fails to write, shows up in the comparisons below.
            std::memcpy (destination.data(), untouched.c_str(), untouched.size() + 1);

            if (shortName)
                unit.getParameterShortName (index, destination.data());
            else
                unit.getParameterName (index, destination.data());

            // For an index outside 0 to 5 the getter must not touch the destination at all, not
            // even to write an empty string.
            if (expected == nullptr)
            {
                EXPECT_EQ (std::string (destination.data()), untouched);
                continue;
            }
            EXPECT_STREQ (destination.data(), expected);
            // The name plus its terminator. For "Null" that is 5 bytes, so the remaining 10 '#'
            // must still be there after it.
            const std::size_t written = std::strlen (expected) + 1;
            EXPECT_EQ (std::string (destination.data() + written), untouched.substr (written))
                << "nothing beyond the terminator is written";
        }
}

TEST_F (NR_UnitInterfaceTest, InheritsTheBaseBehaviours)
{
    NR_Unit unit;
    EXPECT_FALSE (unit.reservedFlag());
    EXPECT_EQ (unit.reservedCount(), 1);
    // An arbitrary word is passed; the test only needs the call to return.
    unit.reservedNotify (0xdeadbeefu);
    // The inherited default is 0.5 for every index, even the out-of-range -1 and 6.
    for (const int index : { -1, 0, 3, 6 })
        EXPECT_EQ (unit.getParameterDefault (index), 0.5f);

    // resetParameters writes each slot's default through setParameter, so all six slots read 0.5
    // afterwards.
    unit.resetParameters();
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ (unit.getParameter (slot), 0.5f);

    std::array<float, 4> buffer { 1.0f, 2.0f, 3.0f, 4.0f };
    // Calls go through the interface reference. The mode bytes 7 and 9 are read back as given.
    IAudioProcessor& asInterface = unit;
    asInterface.setChannelMode (7);
    asInterface.setAuxMode (9);
    EXPECT_EQ (asInterface.getChannelMode(), 7);
    EXPECT_EQ (asInterface.getAuxMode(), 9);
    // A zero-length block must leave all four buffers untouched.
    asInterface.process (buffer.data(), buffer.data(), buffer.data(), buffer.data(), 0);
    EXPECT_EQ (buffer, (std::array<float, 4> { 1.0f, 2.0f, 3.0f, 4.0f })) << "an empty block writes nothing";
}

// resetParameters asks for the count again after every slot.
class ShrinkingUnit final : public IAudioProcessor
{
public:
    // Records every setParameter call in order, so the test can see how many slots resetParameters
    // visited.
    std::vector<std::pair<int, float>> calls;

    void setParameter (int index, float value) override { calls.emplace_back (index, value); }
    // Reports 4 slots until two calls are recorded and 2 after that. A loop that read the count
    // only once would make four calls.
    int getNumParameters() const override { return calls.size() < 2 ? 4 : 2; }
    // Each default encodes its index, for example index 1 gives 1.25, so the recorded values show
    // which slot each call targeted.
    float getParameterDefault (int index) const override { return static_cast<float> (index) + 0.25f; }

    // The remaining overrides are empty stubs that only make the class concrete.
    void prepare (float, const float*, uint8_t, uint32_t, uint8_t) override {}
    void process (const float*, const float*, float*, float*, int) override {}
    void setSampleRate (float) override {}
    float getSampleRate() const override { return 0.0f; }
    void setChannelMode (uint8_t) override {}
    uint8_t getChannelMode() const override { return 0; }
    void setFlags (uint32_t) override {}
    uint8_t getFlags() const override { return 0; }
    void setAuxMode (uint8_t) override {}
    uint8_t getAuxMode() const override { return 0; }
    float getParameter (int) const override { return 0.0f; }
    void getParameterName (int, char*) const override {}
    void getParameterShortName (int, char*) const override {}
};

TEST_F (NR_UnitInterfaceTest, ResetParametersRereadsTheCountAfterEachSlot)
{
    ShrinkingUnit unit;
    unit.resetParameters();
    // After slot 1 the count drops to 2, so rereading it stops the loop at exactly two calls.
    EXPECT_EQ (unit.calls, (std::vector<std::pair<int, float>> { { 0, 0.25f }, { 1, 1.25f } }));
}

TEST_F (NR_UnitInterfaceTest, PrepareSetsRateModesAndFlagsWithoutAFade)
{
    NR_Unit unit;
    unit.setParameter (1, 0.7f);
    const std::array<float, 6> initial { 0.5f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f };
    // The word carries the bypass request plus the low byte 0xab, and the aux mode is 4.
    unit.prepare (96000.0f, initial.data(), 1, FLAG_BYPASS | 0xabu, 4);

    EXPECT_EQ (unit.getSampleRate(), 96000.0f);
    EXPECT_EQ (unit.getChannelMode(), 1);
    EXPECT_EQ (unit.getAuxMode(), 4);
    EXPECT_EQ (unit.getFlags(), 0xab) << "the low 8 bits of the word";
    EXPECT_EQ (unit.getFade(), 0.0f) << "a bypass request settles the unit in pass-through";
    EXPECT_FALSE (unit.isFadingOut()) << "prepare writes the flags without a transition";
    EXPECT_FALSE (unit.isFadingIn());
    // The initial list's first entry, 0.5, sets the threshold target, the same 0.852803 a knob of
    // 0.5 gives, even though the slots stay unfilled.
    EXPECT_EQ (unit.getThresholdTarget(), 0.852803f);
    EXPECT_EQ (unit.getParameter (0), 0.0f) << "the initial list does not fill the slots";
    EXPECT_EQ (unit.getParameter (1), 0.7f);

    // A null list is accepted and keeps the target from the previous preparation.
    unit.prepare (48000.0f, nullptr, 3, 0, 0);
    EXPECT_EQ (unit.getThresholdTarget(), 0.852803f) << "no list, no new target";

    // Without a bypass request the fade is left as it was, here a fade-out under way.
    unit.setFlags (FLAG_BYPASS);
    // The fade-out started by setFlags must survive this prepare, since the word carries no bypass
    // request.
    unit.prepare (48000.0f, nullptr, 3, 0, 0);
    EXPECT_EQ (unit.getFlags(), 0);
    EXPECT_EQ (unit.getFade(), 1.0f);
    EXPECT_TRUE (unit.isFadingOut());
}

TEST_F (NR_UnitInterfaceTest, DesignsAFifteenKilohertzLowPassAtEightTimesTheRate)
{
    // At 48 kHz B = 30000 / (8 × 48000) = 0.078125: taps sin(t)·B/t, t = (j − 19.5)·Bπ.
    NR_Unit unit;
    unit.prepare (48000.0f, nullptr, 1, 0, 0);
    const double bandwidth = 0.078125;
    const auto& coefficients = unit.getCoefficients();
    for (std::size_t j = 0; j < 40; ++j)
    {
        // j − 19.5 is never zero for integer j, so t is never zero and sin(t)/t needs no special
        // case at the centre.
        const double t = (static_cast<double> (j) - 19.5) * bandwidth * 3.14159265358979323846;
        EXPECT_FLOAT_EQ (coefficients[j], static_cast<float> (std::sin (t) * bandwidth / t)) << "tap " << j;
    }

    // The taps are centred on 19.5 at every rate, so tap j must equal tap 39 − j exactly.
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        unit.prepare (rate, nullptr, 1, 0, 0);
        for (std::size_t j = 0; j < 20; ++j)
            EXPECT_EQ (unit.getCoefficients()[j], unit.getCoefficients()[39 - j]) << rate << " Hz, tap " << j;
    }
}

TEST_F (NR_UnitInterfaceTest, ThresholdKnobPicksATableEntryAndIsHeldToItsEnds)
{
    NR_Unit unit;
    float silence = 0.0f;
    const auto targetFor = [&] (float knob) {
        unit.setParameter (0, knob);
        unit.process (&silence, &silence, &silence, &silence, 0); // takes effect at the next block
        return unit.getThresholdTarget();
    };

    // A knob of (index + 0.5)/255 must land on that table entry, and the target is the entry plus
    // 0.6. For example, entry 0 is reached by a knob of about 0.00196.
    for (std::size_t index = 0; index < nr_tables::thresholdTableSize; ++index)
        EXPECT_EQ (targetFor ((static_cast<float> (index) + 0.5f) / 255.0f), nr_tables::thresholdTable[index] + 0.6f)
            << "entry " << index;

    // Out-of-range and non-finite knobs are held to the table ends: anything above 1 gives 1.6,
    // and negatives and NaN give 0.6.
    const std::pair<float, float> edges[] = { { 0.0f, 0.6f },
                                              { 1.0f, 1.6f },
                                              { 0.5f, 0.852803f },
                                              { 1.5f, 1.6f },
                                              { 1.0e30f, 1.6f },
                                              { std::numeric_limits<float>::infinity(), 1.6f },
                                              { -0.2f, 0.6f },
                                              { -std::numeric_limits<float>::infinity(), 0.6f },
                                              { std::numeric_limits<float>::quiet_NaN(), 0.6f } };
    for (const auto& [knob, target] : edges)
        EXPECT_EQ (targetFor (knob), target) << "knob " << knob;
}

TEST_F (NR_UnitInterfaceTest, OnlyAChangeOfTheBypassRequestCounts)
{
    enum class Fade
    {
        processing,
        fadingOut,
        fadingIn,
        passThrough
    };
    const struct
    {
        const char* name;
        uint32_t before;  // sent first (0 sends nothing)
        bool settleFirst; // process long enough for a fade to finish
        // From the cases below, any of bits 28 to 31 counts as a bypass request. The low 8 bits
        // are stored only when the request changes: a repeated request leaves both the flags and
        // the fade as they were, whatever other bits it carries.
        uint32_t word;
        uint8_t flagsAfter;
        Fade fadeAfter;
    } cases[] = {
        { "same empty request", 0, false, 0x00000000u, 0x00, Fade::processing },
        { "low bits alone are not stored", 0, false, 0x000000ffu, 0x00, Fade::processing },
        { "bypass", 0, false, FLAG_BYPASS, 0x00, Fade::fadingOut },
        { "any of bits 28 to 31", 0, false, 0x2000005au, 0x5a, Fade::fadingOut },
        { "bit 31", 0, false, 0x80000000u, 0x00, Fade::fadingOut },
        { "bit 29 after bypass", FLAG_BYPASS, false, 0x20000000u, 0x00, Fade::fadingOut },
        { "other bits after bypass", FLAG_BYPASS, false, 0x80000077u, 0x00, Fade::fadingOut },
        { "bit 30 once passing through", FLAG_BYPASS, true, 0x40000000u, 0x00, Fade::passThrough },
        { "switching on during the fade-out", FLAG_BYPASS, false, 0x00000012u, 0x12, Fade::fadingIn },
        { "switching on from pass-through", FLAG_BYPASS, true, 0x00000000u, 0x00, Fade::fadingIn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NR_Unit unit;
        unit.prepare (48000.0f, nullptr, 1, 0, 0);
        if (c.before != 0)
            unit.setFlags (c.before);
        if (c.settleFirst)
        {
            Signal silence (300, 0.0f);
            // One 300-sample block outlasts the 257-sample fade-out, so the unit is passing
            // through before the word is sent.
            processInBlocks (unit, silence, 300);
        }

        unit.setFlags (c.word);

        EXPECT_EQ (unit.getFlags(), c.flagsAfter);
        // Each of the four states is told apart by the fade value together with the two fading
        // flags.
        switch (c.fadeAfter)
        {
            case Fade::processing:
                EXPECT_EQ (unit.getFade(), 1.0f);
                EXPECT_FALSE (unit.isFadingOut() || unit.isFadingIn());
                break;
            case Fade::fadingOut:
                EXPECT_EQ (unit.getFade(), 1.0f);
                EXPECT_TRUE (unit.isFadingOut());
                EXPECT_FALSE (unit.isFadingIn());
                break;
            case Fade::fadingIn:
                EXPECT_EQ (unit.getFade(), 0.0f);
                EXPECT_TRUE (unit.isFadingIn());
                EXPECT_FALSE (unit.isFadingOut());
                break;
            case Fade::passThrough:
                EXPECT_EQ (unit.getFade(), 0.0f);
                EXPECT_FALSE (unit.isFadingOut() || unit.isFadingIn());
                break;
        }
    }
}

// Notes with pauses long enough for the threshold to settle and the gate to close between them:
// only where the gain is below 1 does it matter which samples the detector reads.
Signal closingGateInput()
{
    // 30000 samples of plucked notes at 48 kHz mixed with low noise (seed 21), long enough for
    // several close-open cycles of the gate.
    return sum (pluckedPhrase (30000, 48000.0, 0.5f, 0.15, 0.2), noise (30000, 0.003f, 21));
}

constexpr float closingGateKnob = 0.7f;

// Reads b at every index of a, so b must be at least as long as a.
int countDifferences (const Signal& a, const Signal& b)
{
    int differences = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differences += a[i] != b[i] ? 1 : 0;
    return differences;
}

TEST_F (NR_UnitInterfaceTest, ChannelModeOneWorksOnTheSecondPointerPair)
{
    const Signal input = closingGateInput();
    // Loud noise on the input a mode should not read. If it leaked in, the outputs of the two runs
    // would differ.
    const Signal ignored = noise (input.size(), 0.5f, 99);

    const auto runMode = [&] (uint8_t mode, const Signal& inA, const Signal& inB, Signal& outA, Signal& outB) {
        NR_Unit unit;
        unit.prepare (48000.0f, nullptr, mode, 0, 0);
        unit.setParameter (0, closingGateKnob);
        // The first 20000 samples are processed normally; the rest cover the fade-out and
        // pass-through, where the faded output departs from the processed one.
        unit.process (inA.data(), inB.data(), outA.data(), outB.data(), 20000);
        unit.setFlags (FLAG_BYPASS); // so that the second output differs from the first
        unit.process (inA.data() + 20000, inB.data() + 20000, outA.data() + 20000, outB.data() + 20000,
                      static_cast<int> (input.size()) - 20000);
    };

    Signal mode3Processed (input.size()), mode3Faded (input.size());
    runMode (3, input, ignored, mode3Processed, mode3Faded);
    Signal mode1Faded (input.size()), mode1Processed (input.size());
    // In mode 1 the input goes on the second input pointer and the outputs swap roles: the first
    // carries the faded signal, the second the processed one.
    runMode (1, ignored, input, mode1Faded, mode1Processed);

    ASSERT_GT (countDifferences (mode3Processed, input), 5000) << "the gate must be at work for this to show anything";
    EXPECT_TRUE (bitIdentical (mode1Processed, mode3Processed));
    EXPECT_TRUE (bitIdentical (mode1Faded, mode3Faded));
    // The bypass in the second half is what makes the two outputs of one run differ, so this
    // checks that the comparisons above are not trivial.
    EXPECT_FALSE (bitIdentical (mode3Processed, mode3Faded));
}

TEST_F (NR_UnitInterfaceTest, ProcessesInPlaceWithAliasedPointers)
{
    const Signal input = closingGateInput();
    const auto preparedUnit = [] {
        auto unit = std::make_unique<NR_Unit>();
        unit->prepare (48000.0f, nullptr, 1, 0, 0);
        unit->setParameter (0, closingGateKnob);
        return unit;
    };

    const auto separate = preparedUnit();
    Signal faded (input.size()), processed (input.size());
    // In mode 1 the first output receives the faded signal and the second the processed one, so
    // faded is the reference for the in-place runs.
    separate->process (input.data(), input.data(), faded.data(), processed.data(), static_cast<int> (input.size()));
    ASSERT_GT (countDifferences (processed, input), 5000) << "the gate must be at work for this to show anything";

    const auto inPlace = preparedUnit();
    Signal buffer = input;
    // Blocks of 333 split the signal at arbitrary points, yet the in-place result must match the
    // single-block run sample for sample.
    processInBlocks (*inPlace, buffer, 333);
    EXPECT_TRUE (bitIdentical (buffer, faded)) << "with equal output pointers the faded result is stored";

    const auto channel = preparedUnit();
    Signal single = input;
    channel->processChannel (single.data(), single.data(), static_cast<int> (single.size()));
    EXPECT_TRUE (bitIdentical (single, faded)) << "processChannel runs one channel through the unit";
}

} // namespace
