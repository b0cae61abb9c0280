#include "dsp/IAudioProcessor.h"

namespace
{
// Every slot of the base interface starts from the middle of its 0..1 range.
constexpr float defaultParameterValue = 0.5f;
} // namespace

IAudioProcessor::~IAudioProcessor() = default;

void IAudioProcessor::processChannel (const float*, float*, int) {}

bool IAudioProcessor::reservedFlag() const { return false; }

int IAudioProcessor::reservedCount() const { return 1; }

void IAudioProcessor::reservedNotify (uint32_t) {}

float IAudioProcessor::getParameterDefault (int) const { return defaultParameterValue; }

void IAudioProcessor::resetParameters()
{
    for (int index = 0; index < getNumParameters(); ++index)
        setParameter (index, getParameterDefault (index));
}
