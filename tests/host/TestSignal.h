#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

/** Low noise with a tone that starts and stops every 6000 samples, so the gate opens and
    closes; deterministic for a given seed. */
inline std::vector<float> gatedToneWithNoise (int numSamples, std::uint32_t seed, float toneStep)
{
    std::vector<float> samples (static_cast<size_t> (numSamples));
    std::uint32_t state = seed * 2654435761u + 1u;

    for (int i = 0; i < numSamples; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float> (state >> 8) / 16777216.0f - 0.5f;
        const bool playing = (i / 6000) % 2 == 1;
        const float tone = playing ? 0.4f * std::sin (static_cast<float> (i) * toneStep) : 0.0f;
        samples[static_cast<size_t> (i)] = tone + 0.003f * noise;
    }

    return samples;
}
