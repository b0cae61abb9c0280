/*
 * Decides, run by run through a block, which key channels count: a present channel counts from its
 * first sample that is not zero, and the `heard` bits keep that across blocks until reset() or an
 * absent block clears them. beginBlock() takes the block's pointers first, then endOfRun() and
 * channelsAt() are called alternately for consecutive runs.
 */
#include "processor/KeyInput.h"

#include <cstddef>

namespace
{
    constexpr uint32_t bitOf (int channel) noexcept { return 1u << static_cast<unsigned> (channel); }
    std::size_t at (int index) noexcept { return static_cast<std::size_t> (index); }
}

void KeyInput::reset() noexcept
{
    heard = 0;
}

void KeyInput::beginBlock (const std::array<const float*, maxChannels>& blockChannels) noexcept
{
    channels = blockChannels;

    // An absent channel loses its bit, so it must sound again once it returns.
    for (int channel = 0; channel < maxChannels; ++channel)
        if (channels[at (channel)] == nullptr)
            heard &= ~bitOf (channel);
}

int KeyInput::endOfRun (int start, int end) noexcept
{
    if (start >= end)
        return end;

    // A channel sounding exactly at start counts in this run, so the run is never empty.
    hearSoundAt (start);
    int runEnd = end;
    const uint32_t silent = presentButSilent();

    for (int channel = 0; channel < maxChannels; ++channel)
    {
        if ((silent & bitOf (channel)) == 0)
            continue;

        const float* samples = channels[at (channel)];
        // Shrinking runEnd lets later channels only find earlier sound.
        for (int index = start + 1; index < runEnd; ++index)
        {
            // Both zeros are silence.
            if (samples[at (index)] != 0.0f)
            {
                runEnd = index;
                break;
            }
        }
    }

    return runEnd;
}

KeyInput::Channels KeyInput::channelsAt (int start) const noexcept
{
    const float* counting[maxChannels] = {};
    int found = 0;

    for (int channel = 0; channel < maxChannels; ++channel)
        if ((heard & bitOf (channel)) != 0)
            counting[found++] = channels[at (channel)] + start;

    if (found == 0)
        return {};

    // Example: only channel 1 heard gives left and right both channel 1 plus start.
    return { counting[0], found == 2 ? counting[1] : counting[0] };
}

uint32_t KeyInput::presentButSilent() const noexcept
{
    uint32_t silent = 0;

    for (int channel = 0; channel < maxChannels; ++channel)
        if (channels[at (channel)] != nullptr && (heard & bitOf (channel)) == 0)
            silent |= bitOf (channel);

    return silent;
}

void KeyInput::hearSoundAt (int index) noexcept
{
    const uint32_t silent = presentButSilent();

    for (int channel = 0; channel < maxChannels; ++channel)
        if ((silent & bitOf (channel)) != 0 && channels[at (channel)][at (index)] != 0.0f)
            heard |= bitOf (channel);
}
