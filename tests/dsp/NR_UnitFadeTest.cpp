// Switching the effect off and on, and changing the sample rate: a 256-sample fade of
// the processed signal, pass-through with all state frozen, and a fade back in.

#include "DspTestSupport.h"

#include "dsp/NR_Unit.h"

#include <array>
#include <atomic>
#include <thread>

namespace
{
using namespace dsp_test;

constexpr std::size_t fadeLength = 256;

// Separate output buffers make both of the unit's outputs visible: in channel mode 3
// the first carries the processed signal, the second the processed signal × fade.
struct Outputs
{
    Signal processed;
    Signal faded;
};

void prepare (NR_Unit& unit, float sampleRate)
{
    const std::array<float, 6> initial { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    unit.prepare (sampleRate, initial.data(), 3, 0, 0);
    unit.setParameter (0, 0.5f);
}

Outputs run (NR_Unit& unit, const Signal& input)
{
    Outputs out { Signal (input.size()), Signal (input.size()) };
    unit.process (input.data(), input.data(), out.processed.data(), out.faded.data(), static_cast<int> (input.size()));
    return out;
}

Signal slice (const Signal& signal, std::size_t start, std::size_t length)
{
    return Signal (signal.begin() + static_cast<std::ptrdiff_t> (start),
                   signal.begin() + static_cast<std::ptrdiff_t> (start + length));
}

// Noise with plucked notes: the gate both opens and closes while it plays.
Signal material (std::size_t length, uint32_t seed)
{
    return sum (pluckedPhrase (length, 48000.0, 0.5f, 0.1, 0.05), noise (length, 0.003f, seed));
}

// faded[k] must be exactly processed[k] × (first + k × step) / 256 for each k.
::testing::AssertionResult followsFadeRamp (const Outputs& out, std::size_t start, int firstStep, int stepDirection)
{
    for (std::size_t k = 0; k < fadeLength; ++k)
    {
        const float fade = static_cast<float> (firstStep + stepDirection * static_cast<int> (k)) / 256.0f;
        const float expected = fade * out.processed[start + k];
        if (! sameValue (out.faded[start + k], expected))
            return ::testing::AssertionFailure() << "fade sample " << k << ": " << describe (out.faded[start + k])
                                                 << " instead of " << describe (expected);
    }
    return ::testing::AssertionSuccess();
}

using NR_UnitFadeTest = DspTest;

TEST_F (NR_UnitFadeTest, SwitchingOffFadesTheProcessedSignalOutThenPassesTheInput)
{
    NR_Unit unit;
    NR_Unit twin; // never switched off: what the processed signal would have been
    prepare (unit, 48000.0f);
    prepare (twin, 48000.0f);
    const Signal before = material (6000, 1);
    run (unit, before);
    run (twin, before);

    unit.setFlags (FLAG_BYPASS);
    const Signal after = material (1000, 2);
    const Outputs out = run (unit, after);
    const Outputs expected = run (twin, after);

    EXPECT_TRUE (bitIdentical (slice (out.processed, 0, fadeLength + 1), slice (expected.processed, 0, fadeLength + 1)));
    EXPECT_TRUE (followsFadeRamp (out, 0, 255, -1)) << "× 255/256, 254/256, …, 0";
    EXPECT_EQ (out.faded[fadeLength], 0.0f) << "sample 257";
    for (const auto& output : { out.processed, out.faded })
        EXPECT_TRUE (bitIdentical (slice (output, fadeLength + 1, 1000 - fadeLength - 1),
                                   slice (after, fadeLength + 1, 1000 - fadeLength - 1)))
            << "from sample 258 the input passes unchanged";
    EXPECT_FALSE (unit.isFadingOut());
    EXPECT_EQ (unit.getFade(), 0.0f);
}

TEST_F (NR_UnitFadeTest, PassThroughFreezesTheUnitAndSwitchingOnFadesItBackIn)
{
    NR_Unit unit;
    NR_Unit twin; // skips the pass-through stretch entirely
    prepare (unit, 48000.0f);
    prepare (twin, 48000.0f);
    const Signal first = material (6000, 3);
    run (unit, first);
    run (twin, first);

    unit.setFlags (FLAG_BYPASS);
    const Signal fadeOut = material (fadeLength + 1, 4);
    run (unit, fadeOut);
    run (twin, fadeOut);
    const Signal bypassed = material (5000, 5);
    const Outputs passed = run (unit, bypassed);
    EXPECT_EQ (passed.processed, bypassed);
    EXPECT_EQ (passed.faded, bypassed);

    unit.setFlags (0);
    EXPECT_EQ (unit.getFade(), 0.0f);
    const Signal resumed = material (2000, 6);
    const Outputs out = run (unit, resumed);
    const Outputs expected = run (twin, resumed);

    EXPECT_TRUE (bitIdentical (out.processed, expected.processed)) << "the unit resumes exactly where it stopped";
    EXPECT_TRUE (followsFadeRamp (out, 0, 1, 1)) << "× 1/256, 2/256, …, 1";
    EXPECT_TRUE (bitIdentical (slice (out.faded, fadeLength, 2000 - fadeLength),
                               slice (out.processed, fadeLength, 2000 - fadeLength)));
    EXPECT_FALSE (unit.isFadingIn());
    EXPECT_EQ (unit.getFade(), 1.0f);
}

TEST_F (NR_UnitFadeTest, SwitchingBackOnDuringTheFadeOutStartsTheFadeInFromSilence)
{
    NR_Unit unit;
    prepare (unit, 48000.0f);
    run (unit, material (3000, 7));

    unit.setFlags (FLAG_BYPASS);
    run (unit, material (100, 8));
    unit.setFlags (0);
    const Outputs out = run (unit, material (600, 9));

    EXPECT_TRUE (followsFadeRamp (out, 0, 1, 1));
}

TEST_F (NR_UnitFadeTest, ANewSampleRateIsAdoptedBetweenAFadeOutAndAFadeIn)
{
    NR_Unit unit;
    NR_Unit preparedAt96k;
    prepare (unit, 48000.0f);
    prepare (preparedAt96k, 96000.0f);
    run (unit, material (3000, 10));

    unit.setSampleRate (96000.0f);
    EXPECT_EQ (unit.getSampleRate(), 48000.0f) << "the rate changes only at the end of the fade-out";

    const Outputs fadeOut = run (unit, material (fadeLength, 11));
    EXPECT_TRUE (followsFadeRamp (fadeOut, 0, 255, -1));
    EXPECT_EQ (unit.getSampleRate(), 48000.0f);

    const Outputs last = run (unit, material (1, 12));
    EXPECT_EQ (last.faded[0], 0.0f);
    EXPECT_EQ (unit.getSampleRate(), 96000.0f);
    EXPECT_EQ (unit.getCoefficients(), preparedAt96k.getCoefficients());
    EXPECT_TRUE (unit.isFadingIn()) << "not bypassed, so the unit fades back in";

    const Outputs fadeIn = run (unit, material (fadeLength, 13));
    EXPECT_TRUE (followsFadeRamp (fadeIn, 0, 1, 1));
    EXPECT_FALSE (unit.isFadingIn());
}

TEST_F (NR_UnitFadeTest, ANewSampleRateWhileBypassedIsAdoptedWithoutLeavingPassThrough)
{
    NR_Unit unit;
    prepare (unit, 48000.0f);
    unit.setFlags (FLAG_BYPASS);
    run (unit, material (1000, 14));

    unit.setSampleRate (44100.0f);
    const Signal input = material (fadeLength + 500, 15);
    const Outputs out = run (unit, input);

    EXPECT_TRUE (followsFadeRamp (out, 0, 255, -1)) << "processed once more while it fades out";
    EXPECT_EQ (unit.getSampleRate(), 44100.0f);
    EXPECT_TRUE (bitIdentical (slice (out.faded, fadeLength + 1, 499), slice (input, fadeLength + 1, 499)));
    EXPECT_FALSE (unit.isFadingIn());
}

// Preparing with the bypass request in the flag word, as a host does when it starts playback
// with the effect off: the input passes from the first sample, whatever the unit was doing,
// and switching on afterwards fades in from silence as usual.
TEST_F (NR_UnitFadeTest, PreparingWhileBypassedPassesTheInputFromTheFirstSample)
{
    const struct
    {
        const char* name;
        float rate;
        void (*history) (NR_Unit&);
    } cases[] = {
        { "a new unit", 48000.0f, [] (NR_Unit&) {} },
        { "a unit that was processing", 48000.0f, [] (NR_Unit& unit) {
             prepare (unit, 48000.0f);
             run (unit, material (3000, 20));
         } },
        { "a unit fading out", 48000.0f, [] (NR_Unit& unit) {
             prepare (unit, 48000.0f);
             run (unit, material (3000, 21));
             unit.setFlags (FLAG_BYPASS);
             run (unit, material (100, 22));
         } },
        { "a unit passing through, at a new rate", 44100.0f, [] (NR_Unit& unit) {
             prepare (unit, 48000.0f);
             unit.setFlags (FLAG_BYPASS);
             run (unit, material (1000, 23));
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NR_Unit unit;
        c.history (unit);

        const std::array<float, 6> initial { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        unit.prepare (c.rate, initial.data(), 3, FLAG_BYPASS, 0);
        const auto history = unit.getHistory();
        const Signal input = material (1000, 24);
        const Outputs out = run (unit, input);

        EXPECT_TRUE (bitIdentical (out.processed, input)) << "first output";
        EXPECT_TRUE (bitIdentical (out.faded, input)) << "second output";
        // While the gain is still 1 a processing unit would give the input too; its detector would move.
        EXPECT_EQ (unit.getHistory(), history) << "the detector stood still";

        unit.setFlags (0);
        EXPECT_TRUE (followsFadeRamp (run (unit, material (fadeLength, 25)), 0, 1, 1)) << "switched on afterwards";
    }
}

// A host thread stores "on" and prepares before the value's listener has switched the unit: the
// preparation brings the on-word to a unit still passing the input through, and the listener's
// setFlags (0) then repeats the word and changes nothing. The preparation itself fades in.
TEST_F (NR_UnitFadeTest, PreparingSwitchedOnWhilePassingThroughFadesIn)
{
    const struct
    {
        const char* name;
        void (*history) (NR_Unit&);
    } cases[] = {
        { "prepared switched off", [] (NR_Unit& unit) {
             const std::array<float, 6> initial { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
             unit.prepare (48000.0f, initial.data(), 3, FLAG_BYPASS, 0);
             run (unit, material (1000, 30));
         } },
        { "switched off and faded out", [] (NR_Unit& unit) {
             prepare (unit, 48000.0f);
             run (unit, material (3000, 31));
             unit.setFlags (FLAG_BYPASS);
             run (unit, material (fadeLength + 100, 32));
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NR_Unit unit;
        c.history (unit);
        ASSERT_EQ (unit.getFade(), 0.0f);
        ASSERT_FALSE (unit.isFadingIn());

        prepare (unit, 48000.0f);
        const Outputs early = run (unit, material (100, 33));
        // The listener runs at last, in the middle of the fade, which goes on undisturbed.
        unit.setFlags (0);
        const Outputs late = run (unit, material (fadeLength + 400, 34));

        const Outputs out { concatenate ({ early.processed, late.processed }), concatenate ({ early.faded, late.faded }) };
        EXPECT_TRUE (followsFadeRamp (out, 0, 1, 1)) << "× 1/256, 2/256, …, 1";
        EXPECT_TRUE (bitIdentical (slice (out.faded, fadeLength, 500), slice (out.processed, fadeLength, 500)));
        EXPECT_EQ (unit.getFade(), 1.0f);
        EXPECT_FALSE (unit.isFadingIn());
    }
}

// Switching from another thread while blocks are processed: whatever the interleaving,
// once the switching stops the unit settles into the state the last switch asked for.
TEST_F (NR_UnitFadeTest, SwitchingFromAnotherThreadAlwaysSettles)
{
    for (const uint32_t lastWord : { FLAG_BYPASS, 0u })
    {
        SCOPED_TRACE (lastWord == 0 ? "switched on last" : "switched off last");
        NR_Unit unit;
        prepare (unit, 48000.0f);
        std::atomic<bool> switching { true };

        std::thread audio ([&] {
            const ScopedFlushDenormals audioThreadFlush;
            Signal block = material (64, 16);
            while (switching.load())
                unit.process (block.data(), block.data(), block.data(), block.data(), static_cast<int> (block.size()));
        });
        for (int toggle = 0; toggle < 20000; ++toggle)
            unit.setFlags ((toggle % 2 == 0) == (lastWord == 0) ? FLAG_BYPASS : 0u);
        switching.store (false);
        audio.join();

        Signal tail = material (600, 17);
        processInBlocks (unit, tail, 64);
        EXPECT_FALSE (unit.isFadingIn());
        EXPECT_FALSE (unit.isFadingOut());
        EXPECT_EQ (unit.getFade(), lastWord == 0 ? 1.0f : 0.0f);
    }
}

} // namespace
