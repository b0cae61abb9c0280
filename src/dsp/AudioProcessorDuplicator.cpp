#include "dsp/AudioProcessorDuplicator.h"

#include <cassert>

namespace
{
// Mode in which a unit handles a single channel passed as both of its pointer pairs.
constexpr uint8_t unitChannelMode = 1;
// What the chain reports as its own mode: both channels.
constexpr uint8_t chainChannelMode = 3;
} // namespace

AudioProcessorDuplicator::AudioProcessorDuplicator()
{
    units.reserve (numUnits);
    for (std::size_t i = 0; i < numUnits; ++i)
        units.push_back (std::make_unique<NR_Unit>());
}

AudioProcessorDuplicator::~AudioProcessorDuplicator()
{
    // Units go in list order, then the list.
    for (auto& unit : units)
        unit.reset();
}

void AudioProcessorDuplicator::prepare (float sampleRate, const float* initialParameters, uint8_t, uint32_t flags,
                                        uint8_t auxMode)
{
    for (auto& unit : units)
        unit->prepare (sampleRate, initialParameters, unitChannelMode, flags, auxMode);
}

void AudioProcessorDuplicator::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                        int numSamples)
{
    // A block without channels has nothing to process (the host binding admits none).
    if (inLeft == nullptr || outLeft == nullptr || outRight == nullptr)
        return;

    if (inLeft == inRight)
    {
        units[0]->process (inLeft, inLeft, outLeft, outRight, numSamples);
        return;
    }

    if (inRight == nullptr)
        return;

    units[0]->process (inLeft, inLeft, outLeft, outLeft, numSamples);
    units[1]->process (inRight, inRight, outRight, outRight, numSamples);
}

void AudioProcessorDuplicator::processKeyed (const float* keyLeft, const float* keyRight, const float* inLeft,
                                             const float* inRight, float* outLeft, float* outRight,
                                             int numSamples) noexcept
{
    // Without a key this is process(), and process() stays free of the key's branches.
    if (keyLeft == nullptr)
    {
        process (inLeft, inRight, outLeft, outRight, numSamples);
        return;
    }

    if (inLeft == nullptr || outLeft == nullptr || outRight == nullptr)
        return;

    // A mono block runs the first unit only, on the key's first channel.
    if (inLeft == inRight)
    {
        unitAt (0).processKeyed (keyLeft, inLeft, inLeft, outLeft, outRight, numSamples);
        return;
    }

    if (inRight == nullptr)
        return;

    unitAt (0).processKeyed (keyLeft, inLeft, inLeft, outLeft, outLeft, numSamples);
    unitAt (1).processKeyed (keyRight != nullptr ? keyRight : keyLeft, inRight, inRight, outRight, outRight,
                             numSamples);
}

void AudioProcessorDuplicator::setSampleRate (float sampleRate)
{
    for (auto& unit : units)
        unit->setSampleRate (sampleRate);
}

float AudioProcessorDuplicator::getSampleRate() const { return first().getSampleRate(); }

void AudioProcessorDuplicator::setChannelMode (uint8_t) {}

uint8_t AudioProcessorDuplicator::getChannelMode() const { return chainChannelMode; }

void AudioProcessorDuplicator::setFlags (uint32_t flags)
{
    for (auto& unit : units)
        unit->setFlags (flags);
}

uint8_t AudioProcessorDuplicator::getFlags() const { return first().getFlags(); }

void AudioProcessorDuplicator::setAuxMode (uint8_t auxMode)
{
    for (auto& unit : units)
        unit->setAuxMode (auxMode);
}

uint8_t AudioProcessorDuplicator::getAuxMode() const { return first().getAuxMode(); }

void AudioProcessorDuplicator::setParameter (int index, float value)
{
    for (auto& unit : units)
        unit->setParameter (index, value);
}

float AudioProcessorDuplicator::getParameter (int index) const { return first().getParameter (index); }

int AudioProcessorDuplicator::getNumParameters() const { return first().getNumParameters(); }

void AudioProcessorDuplicator::getParameterName (int index, char* destination) const
{
    first().getParameterName (index, destination);
}

void AudioProcessorDuplicator::getParameterShortName (int index, char* destination) const
{
    first().getParameterShortName (index, destination);
}

NR_Unit& AudioProcessorDuplicator::unitAt (std::size_t index) noexcept
{
    // Every unit is an NR_Unit: the constructor is the only place that creates them.
    return static_cast<NR_Unit&> (*units[index]);
}

const NR_Unit& AudioProcessorDuplicator::getUnit (std::size_t index) const
{
    assert (index < units.size());
    // Every unit is an NR_Unit: the constructor is the only place that creates them.
    return static_cast<const NR_Unit&> (*units[index]);
}
