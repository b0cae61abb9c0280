#pragma once

// The benchmarks' test signal: a guitar-like phrase whose notes open the gate and whose
// pauses (hiss and hum) close it again, the same on every run.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench_signal
{

constexpr std::size_t signalSeconds = 8;

// Hiss from a 32-bit LCG, reproducible from run to run.
class Hiss
{
public:
    explicit Hiss (uint32_t seed) : state (seed) {}

    float next (float amplitude)
    {
        state = state * 1664525u + 1013904223u;
        return (static_cast<float> (state >> 8) * (1.0f / 16777216.0f) * 2.0f - 1.0f) * amplitude;
    }

private:
    uint32_t state;
};

// Plucked notes of 0.4 s with 0.3 s pauses, over hiss and 50 Hz hum; a second channel
// plays a fifth higher and a little later.
inline std::vector<float> guitarChannel (double sampleRate, double pitch, double offsetSeconds, uint32_t seed)
{
    const double twoPi = 6.283185307179586;
    const double note = 0.4, period = 0.7;
    Hiss hiss (seed);

    std::vector<float> channel (signalSeconds * static_cast<std::size_t> (sampleRate));
    for (std::size_t i = 0; i < channel.size(); ++i)
    {
        const double time = static_cast<double> (i) / sampleRate + offsetSeconds;
        const double sinceNote = std::fmod (time, period);
        double tone = 0.0;
        if (sinceNote < note)
        {
            const double phase = twoPi * pitch * sinceNote;
            tone = 0.4 * (std::sin (phase) + 0.4 * std::sin (2.0 * phase)) * std::exp (-5.0 * sinceNote);
        }
        const double hum = 0.0015 * std::sin (twoPi * 50.0 * time);
        channel[i] = static_cast<float> (tone + hum) + hiss.next (0.002f);
    }
    return channel;
}

} // namespace bench_signal
