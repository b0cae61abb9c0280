#pragma once

#include "dsp/Float4.h"
#include "dsp/NR_Tables.h"

#include <array>
#include <cstddef>

// The noise-reduction unit's level detector: each input sample is scaled, interpolated
// into eight sub-samples, softly saturated, and run through a 40-tap windowed low-pass
// filter at eight times the sample rate, of which only every eighth output is kept.
//
// Work is done in blocks: analyse() computes the kept filter output of up to maxBlock
// samples ahead, and commit() then advances the detector by as many of them as the unit
// actually used (a bypass or a filter redesign can stop it part-way). The sub-samples
// live in a linear buffer written backwards, so the 40 most recent are always contiguous
// and nothing is shifted per sub-sample; the outputs of four consecutive samples are
// accumulated side by side, each in its own lane and in ascending tap order.
class OversampledDetector
{
public:
    static constexpr int maxBlock = 64;
    static constexpr std::size_t taps = nr_tables::filterTaps;

    OversampledDetector() noexcept;

    // Designs the low-pass filter for a sample rate; the detector's history is kept.
    void design (float sampleRate) noexcept;

    // Computes the kept filter output of input[0 .. count−1], 1 <= count <= maxBlock, as if
    // the detector advanced through all of them; nothing is committed yet.
    void analyse (const float* input, int count) noexcept;

    // Kept filter output of sample `index` of the last analyse().
    float filterOutput (int index) const noexcept { return filterOutputs[static_cast<std::size_t> (index)]; }

    // Advances the detector by the first `count` samples of the last analyse().
    void commit (int count) noexcept;

    const std::array<float, taps>& getCoefficients() const noexcept { return coefficients; }
    // The 40 most recent shaped sub-samples, newest first.
    std::array<float, taps> getHistory() const noexcept;
    float getPreviousInput() const noexcept { return previousInput; }

private:
    static constexpr std::size_t oversampling = 8;
    static constexpr std::size_t lanes = 4;
    // Room for two full blocks of sub-samples below the history before it is moved up.
    static constexpr std::size_t capacity = taps + 2 * oversampling * maxBlock;

    void makeRoomFor (int count) noexcept;
    void shapeSubSamples (const float* input, int count) noexcept;
    static void shapeSubSampleRow (float step, float start, float* row) noexcept;
    static Float4 saturate (Float4 subSample) noexcept;
    void filterLaneGroup (std::size_t firstSample) noexcept;

    std::array<float, taps> coefficients {};
    std::array<Float4, taps> coefficientLanes {};
    std::array<Float4, taps> windowLanes {};

    // subSamples[newest + j] is history entry j (0 = newest).
    alignas (16) std::array<float, capacity> subSamples {};
    std::size_t newest = capacity - taps;
    float previousInput = 0.0f;

    std::array<float, maxBlock> scaledInputs {};
    alignas (16) std::array<float, maxBlock> filterOutputs {};
};
