#pragma once

// Shared helpers for the DSP tests: deterministic test signals, bit-level comparison
// and a fixture that runs every test with denormals flushed, as the plug-in does.

#include "dsp/LanePath.h"
#include "dsp/ScopedFlushDenormals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace dsp_test
{

using Signal = std::vector<float>;

// Base fixture: the plug-in processes every block with FTZ and DAZ set.
class DspTest : public ::testing::Test
{
private:
    ScopedFlushDenormals flushDenormals;
};

// Reproducible white noise in [−amplitude, amplitude) from a 32-bit LCG.
inline Signal noise (std::size_t length, float amplitude, uint32_t seed)
{
    Signal signal (length);
    uint32_t state = seed;
    for (auto& sample : signal)
    {
        state = state * 1664525u + 1013904223u;
        const float unit = static_cast<float> (state >> 8) * (1.0f / 16777216.0f); // 0..1
        sample = (unit * 2.0f - 1.0f) * amplitude;
    }
    return signal;
}

// Makes the DSP take the given lanes while it lives, then the widest again. `active` is false
// (and nothing changes) where this build or CPU lacks the path: the test then skips.
class ScopedLanePath
{
public:
    explicit ScopedLanePath (LanePath::Width width) : active (LanePath::force (width)) {}
    ~ScopedLanePath() { LanePath::force (LanePath::best()); }
    ScopedLanePath (const ScopedLanePath&) = delete;
    ScopedLanePath& operator= (const ScopedLanePath&) = delete;

    const bool active;
};

inline std::string nameOf (LanePath::Width width) { return width == LanePath::Width::eight ? "Avx2" : "Sse2"; }

inline Signal sine (std::size_t length, double frequency, double sampleRate, float amplitude)
{
    Signal signal (length);
    const double twoPi = 6.283185307179586;
    for (std::size_t i = 0; i < length; ++i)
        signal[i] = amplitude * static_cast<float> (std::sin (twoPi * frequency * static_cast<double> (i) / sampleRate));
    return signal;
}

// A guitar-like phrase: plucked notes (a few decaying harmonics) of `noteSeconds`,
// separated by pauses, starting with a pause.
inline Signal pluckedPhrase (std::size_t length, double sampleRate, float peak, double noteSeconds = 0.35,
                             double pauseSeconds = 0.25)
{
    const double frequencies[] = { 110.0, 146.83, 196.0, 82.41, 164.81 };
    const double twoPi = 6.283185307179586;
    const double period = noteSeconds + pauseSeconds;

    Signal signal (length, 0.0f);
    for (std::size_t i = 0; i < length; ++i)
    {
        const double time = static_cast<double> (i) / sampleRate;
        const double sinceNoteStart = std::fmod (time, period) - pauseSeconds;
        if (sinceNoteStart < 0.0 || sinceNoteStart >= noteSeconds)
            continue;

        const auto note = static_cast<std::size_t> (time / period) % std::size (frequencies);
        const double phase = twoPi * frequencies[note] * sinceNoteStart;
        const double tone = std::sin (phase) + 0.5 * std::sin (2.0 * phase) + 0.25 * std::sin (3.0 * phase);
        signal[i] = peak * static_cast<float> (tone / 1.75 * std::exp (-6.0 * sinceNoteStart));
    }
    return signal;
}

inline Signal sum (const Signal& a, const Signal& b)
{
    Signal result (std::max (a.size(), b.size()), 0.0f);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = (i < a.size() ? a[i] : 0.0f) + (i < b.size() ? b[i] : 0.0f);
    return result;
}

inline Signal concatenate (std::initializer_list<Signal> parts)
{
    Signal result;
    for (const auto& part : parts)
        result.insert (result.end(), part.begin(), part.end());
    return result;
}

inline uint32_t bitsOf (float value)
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// Same bits, or both NaN (a NaN's payload carries no information here).
inline bool sameValue (float a, float b)
{
    return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b));
}

inline std::string describe (float value)
{
    char bits[16];
    std::snprintf (bits, sizeof (bits), "%08x", static_cast<unsigned int> (bitsOf (value)));
    return ::testing::PrintToString (value) + " (0x" + bits + ")";
}

inline ::testing::AssertionResult bitIdentical (const Signal& actual, const Signal& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "lengths differ: " << actual.size() << " vs " << expected.size();

    for (std::size_t i = 0; i < actual.size(); ++i)
        if (! sameValue (actual[i], expected[i]))
            return ::testing::AssertionFailure() << "first difference at sample " << i << ": " << describe (actual[i])
                                                 << " vs " << describe (expected[i]);
    return ::testing::AssertionSuccess();
}

// Runs `signal` in place through anything with the unit's process() signature the way the
// chain drives a unit: the channel as both pointer pairs, in blocks of `blockSize`.
template <typename Unit>
void processInBlocks (Unit& unit, Signal& signal, std::size_t blockSize)
{
    for (std::size_t start = 0; start < signal.size(); start += blockSize)
    {
        const auto count = static_cast<int> (std::min (blockSize, signal.size() - start));
        float* const block = signal.data() + start;
        unit.process (block, block, block, block, count);
    }
}

} // namespace dsp_test
