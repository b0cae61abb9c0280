#include "dsp/NR_Unit.h"

#include "dsp/ExactMath.h"
#include "dsp/GainLaw.h"
#include "dsp/LanePath.h"
#if defined(STILLWAVE_DSP_AVX2)
 #include "dsp/GainLanesAvx2.h"
#endif
#include "dsp/NR_Tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// Until prepare() says otherwise the unit assumes CD rate.
constexpr float defaultSampleRate = 44100.0f;
constexpr uint8_t defaultChannelMode = 3;
// Channel mode in which the unit works on its second pointer pair.
constexpr uint8_t secondPairMode = 1;

// The threshold table spans 0 (knob at 0) to 1; the gain law works 0.6 above it.
constexpr float thresholdTableScale = 255.0f;
constexpr std::size_t highestThresholdIndex = nr_tables::thresholdTableSize - 1;
constexpr float thresholdOffset = 0.6f;
// The threshold level follows its target by at most this much per sample, so a knob
// jump never clicks: 0.0001 per sample is the full 0.6..1.6 range in 10000 samples.
constexpr float thresholdSlewPerSample = 0.0001f;

// The detector's filter output is centred on 4.5 and folded so that the level is
// 3.8 + |output| (up to rounding); silence reads as 3.8.
constexpr float levelCentre = 4.5f;
constexpr float levelFoldOffset = 0.8f;
constexpr float levelMirror = 9.0f;
constexpr float levelLift = 0.1f;

// The fade moves between processing and pass-through in 256 samples.
constexpr float fadeStep = 1.0f / 256.0f;

constexpr std::size_t nameCapacity = 10;
constexpr char thresholdName[] = "Threshold";
constexpr char unusedSlotName[] = "Null";
static_assert (sizeof (thresholdName) <= nameCapacity && sizeof (unusedSlotName) <= nameCapacity,
               "names must fit the destination");

bool isSlot (int index) noexcept { return index >= 0 && index < NR_Unit::numParameters; }
std::size_t slot (int index) noexcept { return static_cast<std::size_t> (index); }
} // namespace

NR_Unit::NR_Unit() noexcept
    : pendingSampleRate (defaultSampleRate), sampleRate (defaultSampleRate), channelMode (defaultChannelMode)
{
    for (auto& parameter : params)
        parameter.store (0.0f, relaxed);

    // Not prescribed before prepare(); designing for the default rate keeps process() defined.
    detector.design (sampleRate);
}

NR_Unit::~NR_Unit() = default;

void NR_Unit::prepare (float newSampleRate, const float* initialParameters, uint8_t newChannelMode, uint32_t newFlags,
                       uint8_t newAuxMode)
{
    channelMode = newChannelMode;
    // Asked to bypass, the unit starts in pass-through, without a fade: left with its fade as it
    // was, it would go on processing (fade 1 with no fade-out under way) or fade out a signal that
    // was switched off before playback began. Asked to process, it keeps its fade, unless it is
    // found in pass-through, where it fades in as a switch-on would.
    if (isBypassRequested (newFlags))
        enterPassThrough();
    else
        leavePassThrough();
    flags.store (newFlags, relaxed);
    auxMode = newAuxMode;
    pendingSampleRate.store (newSampleRate, relaxed);
    sampleRate = newSampleRate;

    if (initialParameters != nullptr)
        thresholdTarget = thresholdTargetFor (initialParameters[0]);

    detector.design (sampleRate);
}

void NR_Unit::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples)
{
    // A new threshold takes effect from the next block, even an empty one.
    thresholdTarget = thresholdTargetFor (params[0].load (relaxed));
    lowestExponents.fill (0.0f);

    const Block block { inLeft, inRight, outLeft, outRight };
    const Channel channel = channelFor (block);

    for (int index = 0; index < numSamples;)
    {
        if (! isActive())
        {
            passThrough (block, index);
            ++index;
            continue;
        }

        index += processActiveRun (block, channel, index, std::min (numSamples - index, maxRun));
    }
}

void NR_Unit::processChannel (const float* input, float* output, int numSamples)
{
    process (input, input, output, output, numSamples);
}

void NR_Unit::processKeyed (const float* key, const float* inLeft, const float* inRight, float* outLeft,
                            float* outRight, int numSamples) noexcept
{
    detectorKey = key;
    process (inLeft, inRight, outLeft, outRight, numSamples);
    detectorKey = nullptr;
}

void NR_Unit::setSampleRate (float newSampleRate)
{
    pendingSampleRate.store (newSampleRate, relaxed);
    fade.store (1.0f, relaxed);
    fadingIn.store (false, relaxed);
    fadingOut.store (true, relaxed);
}

float NR_Unit::getSampleRate() const { return sampleRate; }

void NR_Unit::setChannelMode (uint8_t mode) { channelMode = mode; }

uint8_t NR_Unit::getChannelMode() const { return channelMode; }

void NR_Unit::setFlags (uint32_t newFlags)
{
    // Only a change of the bypass request counts; repeating it must not restart a fade.
    const bool bypass = isBypassRequested (newFlags);
    if (bypass == isBypassRequested (flags.load (relaxed)))
        return;

    flags.store (newFlags, relaxed);

    if (bypass)
    {
        fade.store (1.0f, relaxed);
        fadingIn.store (false, relaxed);
        fadingOut.store (true, relaxed);
    }
    else
    {
        fade.store (0.0f, relaxed);
        fadingIn.store (true, relaxed);
        fadingOut.store (false, relaxed);
    }
}

uint8_t NR_Unit::getFlags() const { return static_cast<uint8_t> (flags.load (relaxed) & 0xffu); }

void NR_Unit::setAuxMode (uint8_t mode) { auxMode = mode; }

uint8_t NR_Unit::getAuxMode() const { return auxMode; }

void NR_Unit::setParameter (int index, float value)
{
    if (isSlot (index))
        params[slot (index)].store (value, relaxed);
}

float NR_Unit::getParameter (int index) const
{
    return isSlot (index) ? params[slot (index)].load (relaxed) : 0.0f;
}

int NR_Unit::getNumParameters() const { return numParameters; }

void NR_Unit::getParameterName (int index, char* destination) const
{
    if (! isSlot (index))
        return;

    if (index == 0)
        std::memcpy (destination, thresholdName, sizeof (thresholdName));
    else
        std::memcpy (destination, unusedSlotName, sizeof (unusedSlotName));
}

void NR_Unit::getParameterShortName (int index, char* destination) const
{
    getParameterName (index, destination);
}

float NR_Unit::thresholdTargetFor (float knob) noexcept
{
    // The knob should lie in 0..1; anything else (NaN included) is held to the table's ends.
    const float position = knob * thresholdTableScale;
    std::size_t index = 0;
    if (position >= static_cast<float> (highestThresholdIndex))
        index = highestThresholdIndex;
    else if (position >= 1.0f)
        index = static_cast<std::size_t> (position);

    return nr_tables::thresholdTable[index] + thresholdOffset;
}

Float4 NR_Unit::levelsFor (Float4 filterOutputs) noexcept
{
    const Float4 centre = Float4::broadcast (levelCentre);
    const Float4 foldOffset = Float4::broadcast (levelFoldOffset);
    const Float4 centred = filterOutputs + centre;
    const Float4 folded = Float4::selectGreater (centred, centre, centred - foldOffset,
                                                 Float4::broadcast (levelMirror) - (centred + foldOffset));
    return folded + Float4::broadcast (levelLift);
}

bool NR_Unit::isActive() const noexcept
{
    return ! isBypassRequested (flags.load (relaxed)) || fade.load (relaxed) != 0.0f || fadingOut.load (relaxed);
}

int NR_Unit::processActiveRun (const Block& block, const Channel& channel, int start, int count) noexcept
{
    // The bypass and fade state is read sample by sample first, and the run ends early at a
    // bypassed sample or a filter redesign; the signal stages then run one after the other
    // over the samples it left active, each in a tight loop. A redesign waits for the end of
    // the run: the sample that asked for it was still filtered with the old coefficients.
    const RunEnd end = followControls (count);
    if (end.processed > 0)
    {
        detector.analyse ((detectorKey != nullptr ? detectorKey : channel.input) + start, end.processed);
        followEnvelope (end.processed);
        writeProcessed (channel, start, end.processed);
        detector.commit (end.processed);
    }
    if (end.filterRedesign)
        detector.design (sampleRate);

    if (! end.reachedPassThrough)
        return end.processed;

    passThrough (block, start + end.processed);
    return end.processed + 1;
}

NR_Unit::RunEnd NR_Unit::followControls (int count) noexcept
{
    // The threshold is slewed in locals: the stores below could alias the members, which would
    // otherwise be written back and read again for every sample.
    const float target = thresholdTarget;
    float level = thresholdLevel;
    RunEnd end { count, false, false };

    for (int offset = 0; offset < count; ++offset)
    {
        // Most samples find the threshold settled and the unit processing without a fade.
        if (level == target)
        {
            const int steady = followSteadyControls (offset, count);
            std::fill (thresholds.begin() + offset, thresholds.begin() + steady, level);
            offset = steady;
            if (offset == count)
                break;
        }

        if (! isActive())
        {
            end = { offset, true, false };
            break;
        }

        const auto i = static_cast<std::size_t> (offset);
        level = slewedThreshold (level, target);
        thresholds[i] = level;

        // Outside a fade the gain stands still; advanceFade() does the same with one call more.
        if (! fadingOut.load (relaxed) && ! fadingIn.load (relaxed))
        {
            fadeGains[i] = fade.load (relaxed);
            continue;
        }

        const FadeStep step = advanceFade();
        fadeGains[i] = step.gain;
        if (step.filterRedesigned)
        {
            end = { offset + 1, false, true };
            break;
        }
    }

    thresholdLevel = level;
    return end;
}

int NR_Unit::followSteadyControls (int offset, int count) noexcept
{
    // The same reads as the full loop, sample by sample, for as long as none of them finds a
    // bypass request or a fade: the sample where one does goes through the full loop. All three
    // are read every time, so that the compiler need not branch on each.
    for (; offset < count; ++offset)
    {
        const bool bypass = isBypassRequested (flags.load (relaxed));
        const bool fadingDown = fadingOut.load (relaxed);
        const bool fadingUp = fadingIn.load (relaxed);
        if (bypass || fadingDown || fadingUp)
            return offset;
        fadeGains[static_cast<std::size_t> (offset)] = fade.load (relaxed);
    }
    return offset;
}

void NR_Unit::followEnvelope (int count) noexcept
{
    const float* filterOutputs = detector.filterOutputData();
    for (std::size_t first = 0; first < static_cast<std::size_t> (count); first += lanesPerGroup)
        levelsFor (Float4::load (filterOutputs + first)).store (&levels[first]);

    envelope.follow (levels.data(), envelopes.data(), count);
}

void NR_Unit::writeProcessed (const Channel& channel, int start, int count) noexcept
{
    // The gain law has no state, so it runs after the envelope pass: the exponents and the
    // outputs four at a time, the gains one by one. Each input is read before the outputs at
    // its index are written, the primary output before the secondary one.
    const auto length = static_cast<std::size_t> (count);
    const float* input = channel.input + start;
#if defined(STILLWAVE_DSP_AVX2)
    if (LanePath::current() == LanePath::Width::eight)
    {
        GainLanesAvx2::exponents (envelopes.data(), thresholds.data(), exponents.data(), length);
        GainLanesAvx2::gains (input, exponents.data(), gains.data(), length);
    }
    else
#endif
    {
        for (std::size_t first = 0; first < length; first += lanesPerGroup)
            GainLaw::exponents (Float4::load (&envelopes[first]), Float4::load (&thresholds[first]))
                .store (&exponents[first]);
        for (std::size_t i = 0; i < length; ++i)
            gains[i] = GainLaw::gainFor (input[i], exponents[i]);
    }
    noteLowestExponent (length);

    float* primary = channel.primaryOutput + start;
    float* secondary = channel.secondaryOutput + start;
    std::size_t i = 0;
    for (; i + lanesPerGroup <= length; i += lanesPerGroup)
    {
        const Float4 processed = GainLaw::limit (Float4::load (input + i), Float4::load (&gains[i]));
        processed.store (primary + i);
        (Float4::load (&fadeGains[i]) * processed).store (secondary + i);
    }
    for (; i < length; ++i)
    {
        const float processed = GainLaw::apply (input[i], exponents[i]);
        primary[i] = processed;
        secondary[i] = fadeGains[i] * processed;
    }
}

void NR_Unit::noteLowestExponent (std::size_t count) noexcept
{
    // The gain falls as the exponent does, so the lowest gain needs only the lowest exponent
    // and one power, taken when asked. The lanes keep their own minima until then; a NaN
    // exponent (a gain of 1 in the law) is passed over.
    Float4 lowest = Float4::load (lowestExponents.data());
    std::size_t i = 0;
    for (; i + lanesPerGroup <= count; i += lanesPerGroup)
        lowest = Float4::lesserOf (Float4::load (&exponents[i]), lowest);
    lowest.store (lowestExponents.data());
    for (; i < count; ++i)
        lowestExponents[0] = std::min (lowestExponents[0], exponents[i]);
}

float NR_Unit::getLowestGain() const noexcept
{
    const float lowest = *std::min_element (lowestExponents.begin(), lowestExponents.end());
    return lowest < 0.0f ? ExactMath::exp10AsFloat (lowest) : 1.0f;
}

NR_Unit::Channel NR_Unit::channelFor (const Block& block) const noexcept
{
    if (channelMode == secondPairMode)
        return { block.inB, block.outB, block.outA };
    return { block.inA, block.outA, block.outB };
}

float NR_Unit::slewedThreshold (float level, float target) noexcept
{
    if (target > level)
        return std::min (target, level + thresholdSlewPerSample);
    if (target < level)
        return std::max (target, level - thresholdSlewPerSample);
    return level;
}

NR_Unit::FadeStep NR_Unit::advanceFade() noexcept
{
    if (fadingOut.load (relaxed))
    {
        const float lowered = fade.load (relaxed) - fadeStep;
        if (lowered >= 0.0f)
        {
            fade.store (lowered, relaxed);
            return { lowered, false };
        }

        // End of the fade-out. Here and at the end of the fade-in the fading flag is
        // cleared before the gain is written: a concurrent setFlags() that lands in
        // between then has its gain overwritten (a jump) rather than its fading flag
        // (which could leave the unit stuck at a wrong gain with no fade under way).
        fadingOut.store (false, relaxed);
        fade.store (0.0f, relaxed);
        const bool redesigned = adoptPendingSampleRate();
        if (! isBypassRequested (flags.load (relaxed)))
            fadingIn.store (true, relaxed);
        return { 0.0f, redesigned };
    }

    if (fadingIn.load (relaxed))
    {
        const float raised = fade.load (relaxed) + fadeStep;
        if (raised >= 1.0f)
        {
            fadingIn.store (false, relaxed);
            fade.store (1.0f, relaxed);
            return { 1.0f, false };
        }
        fade.store (raised, relaxed);
        return { raised, false };
    }

    return { fade.load (relaxed), false };
}

void NR_Unit::enterPassThrough() noexcept
{
    // The fading flags before the gain, and both before the flag word: a setFlags() from another
    // thread that lands in between still leaves a state that settles.
    fadingIn.store (false, relaxed);
    fadingOut.store (false, relaxed);
    fade.store (0.0f, relaxed);
}

void NR_Unit::leavePassThrough() noexcept
{
    // Found silent and still, the unit was passing the input through: the on-word was stored by
    // another thread whose setFlags() has not run yet, and will then change nothing. Without a
    // fade-in the processed signal would stay at gain 0 until the next switch. A unit that is
    // processing or fading keeps its fade.
    if (fade.load (relaxed) == 0.0f && ! fadingIn.load (relaxed) && ! fadingOut.load (relaxed))
        fadingIn.store (true, relaxed);
}

bool NR_Unit::adoptPendingSampleRate() noexcept
{
    const float pending = pendingSampleRate.load (relaxed);
    if (pending == sampleRate)
        return false;

    // The filter follows at the end of the run (processActiveRun).
    sampleRate = pending;
    return true;
}

void NR_Unit::passThrough (const Block& block, int index) noexcept
{
    // Both inputs are read before either output is written, so any pairing of aliased pointers is safe.
    const auto i = static_cast<std::size_t> (index);
    const float a = block.inA[i];
    const float b = block.inB[i];
    block.outA[i] = a;
    block.outB[i] = b;
}
