#include "dsp/OversampledDetector.h"

#include "dsp/DetectorLanes.h"
#include "dsp/Float4.h"
#include "dsp/LanePath.h"
#if defined(STILLWAVE_DSP_AVX2)
 #include "dsp/DetectorLanesAvx2.h"
#endif

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
// Puts the saturator's knee (|u| = knee / slope = 2756) at an input of about 0.64, so
// playing levels are compressed and noise stays in the linear part. The sign does not
// matter: only the magnitude of the filtered signal is used.
constexpr float inputScale = -4313.7f;

// Interpolation step between two scaled inputs, applied in double.
constexpr double subSampleFraction = 0.125;

// Cut-off of 15 kHz expressed as twice the frequency, so that B = this / oversampled rate.
constexpr double twiceCutoffHz = 30000.0;
// The filter is centred between taps 19 and 20.
constexpr double centreTap = 19.5;
constexpr double pi = 3.14159265358979323846;

std::size_t toIndex (int value) noexcept { return static_cast<std::size_t> (value); }
} // namespace

OversampledDetector::OversampledDetector() noexcept = default;

void OversampledDetector::design (float sampleRate) noexcept
{
    const double bandwidth = twiceCutoffHz / (static_cast<double> (oversampling) * static_cast<double> (sampleRate));

    for (std::size_t tap = 0; tap < taps; ++tap)
    {
        const double phase = (static_cast<double> (tap) - centreTap) * (bandwidth * pi);
        coefficients[tap] = static_cast<float> (std::sin (phase) * bandwidth / phase);
    }
}

void OversampledDetector::analyse (const float* input, int count) noexcept
{
    assert (count >= 1 && count <= maxBlock);
    scaled[0] = previousInput;
    const DetectorBlock block { scaled.data(), steps.data(), planes.data(), planeStride,
                                coefficients.data(), nr_tables::hammingWindow.data(), filterOutputs.data() };
#if defined(STILLWAVE_DSP_AVX2)
    if (LanePath::current() == LanePath::Width::eight)
    {
        DetectorLanesAvx2::analyse (input, toIndex (count), inputScale, subSampleFraction, block);
        return;
    }
#endif
    DetectorLanes<Float4>::analyse (input, toIndex (count), inputScale, subSampleFraction, block);
}

void OversampledDetector::commit (int count) noexcept
{
    if (count <= 0)
        return;

    // The last committed samples become the history rows of the next block.
    for (std::size_t plane = 0; plane < oversampling; ++plane)
    {
        float* row = planes.data() + plane * planeStride;
        std::copy_n (row + toIndex (count), historyRows, row);
    }
    previousInput = scaled[toIndex (count)];
}

std::array<float, OversampledDetector::taps> OversampledDetector::getHistory() const noexcept
{
    std::array<float, taps> history {};
    for (std::size_t entry = 0; entry < taps; ++entry)
    {
        const std::size_t samplesBack = entry / oversampling;
        const std::size_t plane = oversampling - 1 - entry % oversampling;
        history[entry] = planes[plane * planeStride + historyRows - 1 - samplesBack];
    }
    return history;
}
