// The optimised unit must give exactly the bits of the plain reference model, for every
// signal, block size, threshold change, bypass toggle and sample-rate change.

#include "DspTestSupport.h"
#include "ReferenceNrUnit.h"

#include "dsp/NR_Unit.h"

#include <limits>
#include <string>

namespace
{
using namespace dsp_test;

// Sample rate for most scenarios. The unit and the reference both receive it through prepare, and
// events can change it later.
constexpr float rate48k = 48000.0f;
// A count of samples, not a time: the CD-rate scenario still makes 48000 samples with this length.
constexpr std::size_t oneSecond = 48000;

// One call made on the unit during a run. applyEvent turns it into setParameter, setFlags,
// setSampleRate or prepare, issued in the same way to NR_Unit and to the reference.
struct Event
{
    enum class Kind
    {
        threshold,
        flags,
        sampleRate,
        prepare
    };

    // run looks at events only at block starts, so the moment depends on block size. An event at
    // 5000 lands before the block at 5000 with blocks of 1, at 5120 with blocks of 512, and at
    // 8192 with blocks of 4096.
    std::size_t atSample; // applied before the first block that starts at or after it
    Kind kind;
    // The knob value for threshold events and the rate for sampleRate and prepare events; flags
    // events ignore it.
    float value;
    // The flag word for flags and prepare events; zero otherwise.
    uint32_t word;
};

Event thresholdAt (std::size_t at, float value) { return { at, Event::Kind::threshold, value, 0 }; }
// The word is passed whole, so words carrying bits besides FLAG_BYPASS reach setFlags as they are.
Event flagsAt (std::size_t at, uint32_t word) { return { at, Event::Kind::flags, 0.0f, word }; }
Event sampleRateAt (std::size_t at, float rate) { return { at, Event::Kind::sampleRate, rate, 0 }; }
// Prepared again, as a host does at every start of playback, with this rate and flag word.
Event prepareAt (std::size_t at, float rate, uint32_t word) { return { at, Event::Kind::prepare, rate, word }; }

// run prepares with sampleRate and threshold, then plays input block by block. It fires events
// with a single forward index, so they must be listed in ascending atSample; an out-of-order event
// waits until every event before it in the list has been fired.
struct Scenario
{
    std::string name;
    Signal input;
    float sampleRate;
    float threshold;
    // In mode 1 the reference reads inB and writes the processed sample to outB, then sets outA to
    // fade times outB, so one shared buffer ends up holding the faded processed sample. In mode 3
    // it processes inA into outA and writes the faded copy to outB.
    uint8_t channelMode; // 1: like the chain (one buffer in place); 3: separate output buffers
    std::vector<Event> events;
};

// Puts a noise bed under a plucked phrase and overwrites single samples with infinities, NaNs,
// subnormals, signed zeros and extreme magnitudes, some of them back to back. It then adds a run
// of silence, so both implementations must agree on how these values pass through the filter
// history and the envelope.
Signal specialValues()
{
    Signal signal = sum (pluckedPhrase (oneSecond, rate48k, 0.4f), noise (oneSecond, 0.002f, 99));
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // denorm_min times 1000 is still below the smallest normal float, so both values stay
    // subnormal.
    const float denormal = std::numeric_limits<float>::denorm_min() * 1000.0f;
    // clang-format off
    const std::pair<std::size_t, float> inserts[] = { { 1000, inf },    { 2000, -inf },      { 3000, nan },
                                                      { 3001, nan },    { 4000, denormal },  { 4001, -denormal },
                                                      { 5000, -0.0f },  { 6000, 1.0e30f },   { 6001, -1.0e30f },
                                                      { 7000, 1.0e-30f } };
    // clang-format on
    for (const auto& [index, value] : inserts)
        signal[index] = value;
    // Samples 20000 to 25999 become +0 and 26000 to 26999 become -0, a silent stretch whose sign
    // flips partway through.
    std::fill (signal.begin() + 20000, signal.begin() + 26000, 0.0f);
    std::fill (signal.begin() + 26000, signal.begin() + 27000, -0.0f);
    return signal;
}

// Built once through allScenarios. The position in this list is the index that the parameterised
// tests use to pick a scenario.
std::vector<Scenario> scenarios()
{
    // 57600 samples, a second and a fifth at 48 kHz. Several scenarios share this phrase, each
    // adding its own noise.
    const Signal phrase = pluckedPhrase (oneSecond + oneSecond / 5, rate48k, 0.5f);
    const std::size_t phraseLength = phrase.size();

    // The reference maps knob values through tableIndex as knob times 255, truncated and clamped.
    // In ThresholdChanges 0.25 gives 63, 1.3 gives 255, and -0.2 and NaN both give 0. In
    // PreparedOnWhilePassingThrough the reference's fade has reached 0 after the bypass at 9000.
    // The prepare at 12000 with flags 0 then starts a fade-in, and the flagsAt (12100, 0) after it
    // returns early because the bypass state is unchanged.
    return {
        // clang-format off
        { "QuietNoise", noise (oneSecond, 1.0e-4f, 1), rate48k, 0.5f, 1, {} },
        { "ModerateNoise", noise (oneSecond, 3.0e-3f, 2), rate48k, 0.3f, 1, {} },
        { "ClippingInput", sum (sine (oneSecond, 220.0, rate48k, 2.0f), noise (oneSecond, 0.5f, 3)), rate48k, 0.5f, 1, {} },
        { "SilenceThenPhrase",
          concatenate ({ Signal (oneSecond / 3, 0.0f), sum (phrase, noise (phraseLength, 1.0e-3f, 4)) }),
          rate48k, 0.5f, 1, {} },
        { "ThresholdChanges",
          sum (phrase, noise (phraseLength, 2.0e-3f, 5)),
          rate48k, 0.5f, 1,
          { thresholdAt (5000, 0.0f), thresholdAt (12000, 1.0f), thresholdAt (20000, 0.25f),
            thresholdAt (30000, 0.75f), thresholdAt (38000, 1.3f), thresholdAt (44000, -0.2f),
            thresholdAt (50000, std::numeric_limits<float>::quiet_NaN()), thresholdAt (54000, 0.6f) } },
        { "BypassToggles",
          sum (phrase, noise (phraseLength, 2.0e-3f, 6)),
          rate48k, 0.5f, 1,
          { flagsAt (9000, FLAG_BYPASS), flagsAt (24000, 0), flagsAt (33000, FLAG_BYPASS), flagsAt (33100, 0),
            flagsAt (40000, 0x20000000u), flagsAt (41000, 0x80000001u), flagsAt (46000, 0x000000ffu) } },
        { "SampleRateChanges",
          sum (phrase, noise (phraseLength, 2.0e-3f, 7)),
          rate48k, 0.5f, 1,
          { sampleRateAt (14000, 96000.0f), flagsAt (30000, FLAG_BYPASS), sampleRateAt (36000, 44100.0f),
            flagsAt (42000, 0) } },
        { "SeparateOutputs",
          sum (phrase, noise (phraseLength, 2.0e-3f, 8)),
          rate48k, 0.7f, 3,
          { flagsAt (15000, FLAG_BYPASS), flagsAt (26000, 0), sampleRateAt (40000, 88200.0f) } },
        { "PreparedAgain",
          sum (phrase, noise (phraseLength, 2.0e-3f, 10)),
          rate48k, 0.5f, 1,
          { prepareAt (12000, rate48k, 0), flagsAt (20000, FLAG_BYPASS), prepareAt (20100, 44100.0f, FLAG_BYPASS),
            flagsAt (30000, 0), prepareAt (30100, rate48k, 0) } },
        { "PreparedOnWhilePassingThrough",
          sum (phrase, noise (phraseLength, 2.0e-3f, 11)),
          rate48k, 0.5f, 1,
          { flagsAt (9000, FLAG_BYPASS), prepareAt (12000, rate48k, 0), flagsAt (12100, 0),
            prepareAt (20000, rate48k, FLAG_BYPASS), prepareAt (24000, 44100.0f, 0) } },
        { "SpecialValues", specialValues(), rate48k, 0.5f, 1, {} },
        // The falling curve runs on for some 30000 steps, past its table of factors.
        { "LongDecay", concatenate ({ sine (oneSecond / 2, 220.0, rate48k, 0.8f), Signal (oneSecond, 0.0f) }),
          rate48k, 0.5f, 1, {} },
        { "CdRateFullThreshold", sum (pluckedPhrase (oneSecond, 44100.0, 0.3f), noise (oneSecond, 1.0e-3f, 9)),
          44100.0f, 1.0f, 1, {} },
        // clang-format on
    };
}

struct Result
{
    // In mode 1 this starts as a copy of the input and is processed in place; in mode 3 it
    // receives the first output.
    Signal outA;
    // Stays all zero in mode 1, where run never hands it to the unit.
    Signal outB;
    // Read after every block, so its length is the number of blocks: 15 for 57600 samples in
    // blocks of 4096.
    Signal lowestGains; // one a block
};

// The same template drives NR_Unit and ReferenceNrUnit through matching member names. Prepare
// events pass no initial parameters, so the reference keeps its current threshold target, and the
// channel mode stays the scenario's.
template <typename Unit>
void applyEvent (Unit& unit, const Event& event, uint8_t channelMode)
{
    switch (event.kind)
    {
        case Event::Kind::threshold: unit.setParameter (0, event.value); break;
        case Event::Kind::flags: unit.setFlags (event.word); break;
        case Event::Kind::sampleRate: unit.setSampleRate (event.value); break;
        case Event::Kind::prepare: unit.prepare (event.value, nullptr, channelMode, event.word, 0); break;
    }
}

// With a key, the detector follows it (index for index with the input) and the gain goes on the input.
template <typename Unit>
Result run (Unit& unit, const Scenario& scenario, std::size_t blockSize, const Signal* key = nullptr)
{
    // Six slots, of which the reference's prepare reads only the first.
    const float initial[6] = { scenario.threshold, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    unit.prepare (scenario.sampleRate, initial, scenario.channelMode, 0, 0);
    // The reference's prepare sets thresholdTarget but leaves params[0] alone, and every
    // processKeyed recomputes the target from params[0]. Without this call the first block would
    // run at knob 0.
    unit.setParameter (0, scenario.threshold);

    const std::size_t length = scenario.input.size();
    // outA starts as a copy of the input so that mode 1 can process it in place; outB starts as
    // zeros.
    Result result { scenario.input, Signal (length, 0.0f), {} };
    std::size_t nextEvent = 0;

    for (std::size_t start = 0; start < length; start += blockSize)
    {
        // Fires every event due at or before this block's start, in list order, before any of the
        // block's samples are processed.
        while (nextEvent < scenario.events.size() && scenario.events[nextEvent].atSample <= start)
            applyEvent (unit, scenario.events[nextEvent++], scenario.channelMode);

        // The last block is shorter. For example, 57600 samples in blocks of 7 make 8228 full
        // blocks and a final block of 4.
        const auto count = static_cast<int> (std::min (blockSize, length - start));
        // The key is indexed at the same offset as the input, so it must be at least as long as
        // the input.
        const float* const keyBlock = key != nullptr ? key->data() + start : nullptr;
        if (scenario.channelMode == 1)
        {
            // All four pointers name one block, so each sample is read and then overwritten in
            // place.
            float* const block = result.outA.data() + start;
            if (keyBlock != nullptr)
                unit.processKeyed (keyBlock, block, block, block, block, count);
            else
                unit.process (block, block, block, block, count);
        }
        else
        {
            // Both inputs read the untouched scenario input, and the outputs go to separate
            // buffers.
            const float* const in = scenario.input.data() + start;
            if (keyBlock != nullptr)
                unit.processKeyed (keyBlock, in, in, result.outA.data() + start, result.outB.data() + start, count);
            else
                unit.process (in, in, result.outA.data() + start, result.outB.data() + start, count);
        }
        // One entry per block, taken after the block has been processed.
        result.lowestGains.push_back (unit.getLowestGain());
    }
    return result;
}

// Runs the unit and the line-by-line model over the same scenario (with the same key, if any) and
// compares every output bit, each block's lowest gain and the state carried into the next block.
void expectTheReferencesBits (const Scenario& scenario, std::size_t blockSize, const Signal* key = nullptr)
{
    // Fresh instances on every call, so no state carries over between block sizes or lane paths.
    NR_Unit unit;
    ReferenceNrUnit reference;
    const Result actual = run (unit, scenario, blockSize, key);
    const Result expected = run (reference, scenario, blockSize, key);

    EXPECT_TRUE (bitIdentical (actual.outA, expected.outA)) << "first output";
    EXPECT_TRUE (bitIdentical (actual.outB, expected.outB)) << "second output";
    EXPECT_TRUE (bitIdentical (actual.lowestGains, expected.lowestGains)) << "lowest gain of each block";

    // The state carried past the last block must match the reference's public fields too. A
    // difference that has not yet reached the output still fails here.
    EXPECT_TRUE (sameValue (unit.getEnvelope(), reference.envelope));
    EXPECT_TRUE (sameValue (unit.getThresholdLevel(), reference.thresholdLevel));
    EXPECT_TRUE (sameValue (unit.getFade(), reference.fade));
    EXPECT_EQ (unit.isFadingIn(), reference.fadingIn);
    EXPECT_EQ (unit.isFadingOut(), reference.fadingOut);
    EXPECT_EQ (unit.getSampleRate(), reference.sampleRate);
    const auto history = unit.getHistory();
    EXPECT_TRUE (bitIdentical (Signal (history.begin(), history.end()),
                               Signal (reference.history.begin(), reference.history.end())))
        << "history";
    // The reference redesigns these coefficients in prepare, and again when a fade-out ends with a
    // pending sample-rate change.
    EXPECT_EQ (unit.getCoefficients(), reference.coefficients);
}

const std::vector<Scenario>& allScenarios()
{
    // A function-local static, built on first use. INSTANTIATE_TEST_SUITE_P also calls
    // allScenarios to size its range and to name the cases, so every caller sees the same list.
    static const std::vector<Scenario> all = scenarios();
    return all;
}

// Parameters are the scenario index, the block size and the lane width.
class NR_UnitReferenceTest
    : public DspTest,
      public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t, LanePath::Width>>
{
};

// Each lane path in turn: where the CPU has AVX2, the eight-lane path and the four-lane
// path run the same signals and must both give the reference's bits.
TEST_P (NR_UnitReferenceTest, MatchesTheReferenceBitForBit)
{
    const auto& scenario = allScenarios()[std::get<0> (GetParam())];
    const std::size_t blockSize = std::get<1> (GetParam());
    // lanes lives until the end of the test, so both runs inside expectTheReferencesBits happen
    // while it exists.
    const ScopedLanePath lanes (std::get<2> (GetParam()));
    if (! lanes.active)
        GTEST_SKIP() << "this build or CPU has no " << nameOf (std::get<2> (GetParam())) << " path";
    SCOPED_TRACE (scenario.name + ", blocks of " + std::to_string (blockSize));

    expectTheReferencesBits (scenario, blockSize);
}

// 13 scenarios times 4 block sizes times 2 widths gives 104 cases. Blocks of 7 are a multiple of
// neither four nor eight, so block edges fall inside a lane group, and blocks of 1 make every
// sample its own block.
INSTANTIATE_TEST_SUITE_P (AllSignals, NR_UnitReferenceTest,
                          ::testing::Combine (::testing::Range<std::size_t> (0, allScenarios().size()),
                                              ::testing::Values<std::size_t> (1, 7, 512, 4096),
                                              ::testing::Values (LanePath::Width::four, LanePath::Width::eight)),
                          [] (const auto& testParam) {
                              // The name is the scenario name, "_Block", the block size, "_" and
                              // nameOf of the width, for example SpecialValues_Block7_ followed by
                              // the width's name.
                              return allScenarios()[std::get<0> (testParam.param)].name + "_Block"
                                  + std::to_string (std::get<1> (testParam.param)) + "_"
                                  + nameOf (std::get<2> (testParam.param));
                          });

// The two lane paths against each other, to the last bit of every output (NaN payloads
// included) and of the state the unit carries on.
class LanePathTest : public DspTest, public ::testing::WithParamInterface<std::size_t>
{
};

TEST_P (LanePathTest, BothPathsGiveTheSameBits)
{
    // Without the eight-lane path there is nothing to compare against, so the test is skipped.
    if (! LanePath::isAvailable (LanePath::Width::eight))
        GTEST_SKIP() << "this build or CPU has no AVX2 path";

    const auto& scenario = allScenarios()[GetParam()];
    // 100 is a multiple of four but not of eight; 1 and 512 bracket it.
    for (const std::size_t blockSize : { std::size_t { 1 }, std::size_t { 100 }, std::size_t { 512 } })
    {
        SCOPED_TRACE (scenario.name + ", blocks of " + std::to_string (blockSize));
        // Separate units per path, so the wide run starts from a freshly constructed unit and not
        // from the state the narrow run left behind.
        NR_Unit narrow, wide;
        Result narrowResult, wideResult;
        {
            const ScopedLanePath lanes (LanePath::Width::four);
            narrowResult = run (narrow, scenario, blockSize);
        }
        {
            const ScopedLanePath lanes (LanePath::Width::eight);
            wideResult = run (wide, scenario, blockSize);
        }

        // Walks a's length, so b must be at least as long. It stops at the first mismatch and
        // reports its index. Comparing bit patterns counts NaNs with different payloads, and +0
        // against -0, as differences, unlike ==.
        const auto sameBits = [] (const Signal& a, const Signal& b) {
            for (std::size_t i = 0; i < a.size(); ++i)
                if (bitsOf (a[i]) != bitsOf (b[i]))
                    return ::testing::AssertionFailure() << "first difference at sample " << i << ": "
                                                         << describe (a[i]) << " vs " << describe (b[i]);
            return ::testing::AssertionSuccess();
        };
        EXPECT_TRUE (sameBits (narrowResult.outA, wideResult.outA)) << "first output";
        EXPECT_TRUE (sameBits (narrowResult.outB, wideResult.outB)) << "second output";
        EXPECT_TRUE (sameBits (narrowResult.lowestGains, wideResult.lowestGains)) << "lowest gain of each block";
        // Only the envelope and the history are compared here. Each path's full state is already
        // matched against the reference in NR_UnitReferenceTest.
        EXPECT_EQ (bitsOf (narrow.getEnvelope()), bitsOf (wide.getEnvelope()));
        const auto narrowHistory = narrow.getHistory(), wideHistory = wide.getHistory();
        EXPECT_TRUE (sameBits (Signal (narrowHistory.begin(), narrowHistory.end()),
                               Signal (wideHistory.begin(), wideHistory.end())))
            << "history";
    }
}

// One case per scenario, named by the scenario alone.
INSTANTIATE_TEST_SUITE_P (AllSignals, LanePathTest, ::testing::Range<std::size_t> (0, allScenarios().size()),
                          [] (const auto& testParam) { return allScenarios()[testParam.param].name; });

// Keyed: the detector and envelope follow a second signal, the gain goes on the input. The main
// signals never pause, so only a key-driven gate closes on them.
struct KeyedScenario
{
    Scenario scenario;
    Signal key;
};

std::vector<KeyedScenario> keyedScenarios()
{
    // 72000 samples, a second and a half at 48 kHz, for key and main signal alike.
    const std::size_t length = oneSecond + oneSecond / 2;
    const Signal cleanKey = pluckedPhrase (length, rate48k, 0.5f);
    // A steady sine plus noise over the whole length: the main signal that never pauses.
    const Signal sustained = sum (sine (length, 82.41, rate48k, 0.3f), noise (length, 2.0e-3f, 21));
    Signal keyWithSpecials = cleanKey;
    // Special values go into the key only, at 3000, 9000 and 15000, while every main signal stays
    // finite.
    keyWithSpecials[3000] = std::numeric_limits<float>::quiet_NaN();
    keyWithSpecials[9000] = std::numeric_limits<float>::infinity();
    keyWithSpecials[15000] = 1.0e30f;

    return {
        // clang-format off
        { { "CleanKeySustainedMain", sustained, rate48k, 0.5f, 1, {} }, cleanKey },
        { { "KeyedSeparateOutputs", sustained, rate48k, 0.7f, 3,
            { flagsAt (20000, FLAG_BYPASS), flagsAt (31000, 0), sampleRateAt (50000, 88200.0f) } }, cleanKey },
        { { "KeyedThresholdAndBypass", sum (sine (length, 196.0, rate48k, 1.5f), noise (length, 0.01f, 22)), rate48k, 0.5f, 1,
            { thresholdAt (10000, 1.0f), flagsAt (25000, FLAG_BYPASS), flagsAt (25300, 0), thresholdAt (40000, 0.2f) } },
          cleanKey },
        { { "KeyWithSpecialValues", sustained, rate48k, 0.5f, 1, {} }, keyWithSpecials },
        { { "SilentKey", sustained, rate48k, 0.5f, 1, {} }, Signal (length, 0.0f) },
        // clang-format on
    };
}

const std::vector<KeyedScenario>& allKeyedScenarios()
{
    // Built once on first use, like allScenarios, so &key taken in the tests stays valid for the
    // whole run.
    static const std::vector<KeyedScenario> all = keyedScenarios();
    return all;
}

class NR_UnitKeyedTest
    : public DspTest,
      public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t, LanePath::Width>>
{
};

TEST_P (NR_UnitKeyedTest, MatchesTheKeyedReferenceBitForBit)
{
    // The structured binding refers into the static list, so the key passed on by address outlives
    // the test.
    const auto& [scenario, key] = allKeyedScenarios()[std::get<0> (GetParam())];
    const std::size_t blockSize = std::get<1> (GetParam());
    const ScopedLanePath lanes (std::get<2> (GetParam()));
    if (! lanes.active)
        GTEST_SKIP() << "this build or CPU has no " << nameOf (std::get<2> (GetParam())) << " path";
    SCOPED_TRACE (scenario.name + ", blocks of " + std::to_string (blockSize));

    expectTheReferencesBits (scenario, blockSize, &key);
}

// 5 keyed scenarios times 3 block sizes times 2 widths gives 30 cases.
INSTANTIATE_TEST_SUITE_P (KeyedSignals, NR_UnitKeyedTest,
                          ::testing::Combine (::testing::Range<std::size_t> (0, allKeyedScenarios().size()),
                                              ::testing::Values<std::size_t> (1, 7, 512),
                                              ::testing::Values (LanePath::Width::four, LanePath::Width::eight)),
                          [] (const auto& testParam) {
                              return allKeyedScenarios()[std::get<0> (testParam.param)].scenario.name + "_Block"
                                  + std::to_string (std::get<1> (testParam.param)) + "_"
                                  + nameOf (std::get<2> (testParam.param));
                          });

TEST_F (DspTest, TheGateClosesInTheKeysPausesOnAMainSignalThatNeverPauses)
{
    // The first keyed scenario, CleanKeySustainedMain, run in blocks of 512, once with its key and
    // once without.
    const auto& [scenario, key] = allKeyedScenarios().front();
    NR_Unit keyed, unkeyed;
    const Signal out = run (keyed, scenario, 512, &key).outA;
    const Signal plain = run (unkeyed, scenario, 512).outA;

    // The key's third pause, after the threshold has settled: the gate holds the main signal down
    // there, while the unit listening to the main signal itself lets it pass.
    const std::size_t pauseStart = 2 * 28800 + 6000, pauseEnd = 2 * 28800 + 12000;
    // The largest absolute value in the window. std::max keeps largest when the second argument is
    // NaN.
    const auto peak = [&] (const Signal& signal) {
        float largest = 0.0f;
        for (std::size_t i = pauseStart; i < pauseEnd; ++i)
            largest = std::max (largest, std::fabs (signal[i]));
        return largest;
    };
    // With the key, the output stays under 1% of the input's peak in the window; without it, above
    // half. So the closing comes from the key and not from the main signal.
    EXPECT_LT (peak (out), 0.01f * peak (scenario.input));
    EXPECT_GT (peak (plain), 0.5f * peak (scenario.input));
}

TEST_F (DspTest, TheInputAsItsOwnKeyGivesTheUnkeyedBits)
{
    // Every plain scenario, events included, in blocks of 100.
    for (const auto& scenario : allScenarios())
    {
        SCOPED_TRACE (scenario.name);
        NR_Unit keyed, unkeyed;
        // The reference detects from key[i] when a key is given and from the input sample
        // otherwise. In mode 1 the key is the untouched scenario input while the unit works on the
        // in-place copy, which holds the same value until that sample is written.
        const Result withKey = run (keyed, scenario, 100, &scenario.input);
        const Result without = run (unkeyed, scenario, 100);
        EXPECT_TRUE (bitIdentical (withKey.outA, without.outA));
        EXPECT_TRUE (bitIdentical (withKey.outB, without.outB));
    }
}

} // namespace
