#include "dsp/OversampledDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
// Scales a full-scale input far beyond the saturator's knee; the sign is irrelevant
// because only the magnitude of the filtered signal is used.
constexpr float inputScale = -4313.7f;

// Interpolation step between two scaled inputs, applied in double.
constexpr double subSampleFraction = 0.125;

// Soft saturation q = u·gain / (|u·slope| + knee): linear for small u, tending to
// ±gain/slope = ±0.8342 for large u. The gain is the float product 0.8342f × 0.0001f.
constexpr float saturationGain = 0.000083420004f;
constexpr float saturationSlope = 0.0001f;
constexpr float saturationKnee = 0.2756f;
static_assert (saturationGain == 0.8342f * 0.0001f, "the saturation gain must be the float product");

// Cut-off of 15 kHz expressed as twice the frequency, so that B = this / oversampled rate.
constexpr double twiceCutoffHz = 30000.0;
// The filter is centred between taps 19 and 20.
constexpr double centreTap = 19.5;
constexpr double pi = 3.14159265358979323846;

std::size_t toIndex (int value) noexcept { return static_cast<std::size_t> (value); }
} // namespace

OversampledDetector::OversampledDetector() noexcept
{
    for (std::size_t tap = 0; tap < taps; ++tap)
        windowLanes[tap] = Float4::broadcast (nr_tables::hammingWindow[tap]);
}

void OversampledDetector::design (float sampleRate) noexcept
{
    const double bandwidth = twiceCutoffHz / (static_cast<double> (oversampling) * static_cast<double> (sampleRate));

    for (std::size_t tap = 0; tap < taps; ++tap)
    {
        const double phase = (static_cast<double> (tap) - centreTap) * (bandwidth * pi);
        coefficients[tap] = static_cast<float> (std::sin (phase) * bandwidth / phase);
        coefficientLanes[tap] = Float4::broadcast (coefficients[tap]);
    }
}

void OversampledDetector::analyse (const float* input, int count) noexcept
{
    makeRoomFor (count);
    shapeSubSamples (input, count);

    for (std::size_t first = 0; first < toIndex (count); first += lanes)
        filterLaneGroup (first);
}

void OversampledDetector::commit (int count) noexcept
{
    if (count <= 0)
        return;

    newest -= oversampling * toIndex (count);
    previousInput = scaledInputs[toIndex (count - 1)];
}

std::array<float, OversampledDetector::taps> OversampledDetector::getHistory() const noexcept
{
    std::array<float, taps> history {};
    std::copy_n (subSamples.begin() + static_cast<std::ptrdiff_t> (newest), taps, history.begin());
    return history;
}

void OversampledDetector::makeRoomFor (int count) noexcept
{
    // The last lane group may read up to three rows past the block.
    const std::size_t groups = (toIndex (count) + lanes - 1) / lanes;
    if (newest >= groups * lanes * oversampling)
        return;

    std::copy_n (subSamples.begin() + static_cast<std::ptrdiff_t> (newest), taps,
                 subSamples.begin() + static_cast<std::ptrdiff_t> (capacity - taps));
    newest = capacity - taps;
}

void OversampledDetector::shapeSubSamples (const float* input, int count) noexcept
{
    float previous = previousInput;

    for (std::size_t i = 0; i < toIndex (count); ++i)
    {
        const float scaled = input[i] * inputScale;
        const float step = static_cast<float> (static_cast<double> (scaled - previous) * subSampleFraction);
        shapeSubSampleRow (step, previous, &subSamples[newest - oversampling * (i + 1)]);
        scaledInputs[i] = scaled;
        previous = scaled;
    }
}

void OversampledDetector::shapeSubSampleRow (float step, float start, float* row) noexcept
{
    const Float4 firstHalf = Float4::lanes (1.0f, 2.0f, 3.0f, 4.0f);
    const Float4 secondHalf = Float4::lanes (5.0f, 6.0f, 7.0f, 8.0f);
    const Float4 stepLanes = Float4::broadcast (step);
    const Float4 startLanes = Float4::broadcast (start);
    const Float4 early = saturate (firstHalf * stepLanes + startLanes);
    const Float4 late = saturate (secondHalf * stepLanes + startLanes);

    // The row is stored newest first: sub-samples 8, 7, …, 1.
    late.reversed().store (row);
    early.reversed().store (row + lanes);
}

Float4 OversampledDetector::saturate (Float4 subSample) noexcept
{
    const Float4 gain = Float4::broadcast (saturationGain);
    const Float4 slope = Float4::broadcast (saturationSlope);
    const Float4 knee = Float4::broadcast (saturationKnee);
    return (subSample * gain) / ((subSample * slope).absolute() + knee);
}

void OversampledDetector::filterLaneGroup (std::size_t firstSample) noexcept
{
    // Lane l works on sample firstSample + l, whose newest sub-sample is 8·l entries
    // below that of the first sample. Loading four rows 8 apart and transposing them
    // gives one tap of all four samples per vector.
    const float* newestOfFirst = &subSamples[newest - oversampling * (firstSample + 1)];
    Float4 sum = Float4::broadcast (0.0f);

    for (std::size_t tap = 0; tap < taps; tap += lanes)
    {
        const float* row = newestOfFirst + tap;
        Float4 tap0 = Float4::load (row);
        Float4 tap1 = Float4::load (row - oversampling);
        Float4 tap2 = Float4::load (row - 2 * oversampling);
        Float4 tap3 = Float4::load (row - 3 * oversampling);
        Float4::transpose (tap0, tap1, tap2, tap3);

        sum = sum + (coefficientLanes[tap] * tap0) * windowLanes[tap];
        sum = sum + (coefficientLanes[tap + 1] * tap1) * windowLanes[tap + 1];
        sum = sum + (coefficientLanes[tap + 2] * tap2) * windowLanes[tap + 2];
        sum = sum + (coefficientLanes[tap + 3] * tap3) * windowLanes[tap + 3];
    }

    sum.store (&filterOutputs[firstSample]);
}
