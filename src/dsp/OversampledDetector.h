#pragma once

#include "dsp/NR_Tables.h"

#include <array>
#include <cstddef>

// The noise-reduction unit's level detector: each input sample is scaled, interpolated
// into eight sub-samples, softly saturated, and run through a 40-tap windowed low-pass
// filter at eight times the sample rate, of which only every eighth output is kept.
//
// Work is done in blocks: analyse() computes the kept filter output of up to maxBlock
// samples ahead, and commit() then advances the detector by as many of them as the unit
// actually used (a bypass or a filter redesign can stop it part-way). The sub-samples live
// in eight planes, one per sub-sample position, each holding the five most recent committed
// samples followed by the block, so the stages run over many samples per vector
// (DetectorLanes) in the lanes LanePath chose.
class OversampledDetector
{
public:
    static constexpr int maxBlock = 128;
    static constexpr std::size_t taps = nr_tables::filterTaps;

    OversampledDetector() noexcept;

    // Designs the low-pass filter for a sample rate; the detector's history is kept.
    void design (float sampleRate) noexcept;

    // Computes the kept filter output of input[0 .. count−1], 1 <= count <= maxBlock, as if
    // the detector advanced through all of them; nothing is committed yet.
    void analyse (const float* input, int count) noexcept;

    // Kept filter output of sample `index` of the last analyse().
    float filterOutput (int index) const noexcept { return filterOutputs[static_cast<std::size_t> (index)]; }
    // All of them, padded with further values up to a whole number of eight.
    const float* filterOutputData() const noexcept { return filterOutputs.data(); }

    // Advances the detector by the first `count` samples of the last analyse().
    void commit (int count) noexcept;

    const std::array<float, taps>& getCoefficients() const noexcept { return coefficients; }
    // The 40 most recent shaped sub-samples, newest first.
    std::array<float, taps> getHistory() const noexcept;
    float getPreviousInput() const noexcept { return previousInput; }

private:
    static constexpr std::size_t oversampling = 8;
    static constexpr std::size_t historyRows = taps / oversampling;
    static constexpr std::size_t widestLanes = 8;
    static constexpr std::size_t planeStride = historyRows + maxBlock;
    static_assert (taps % oversampling == 0, "the history is whole samples");
    static_assert (maxBlock % widestLanes == 0, "the stages work in whole lane groups");

    std::array<float, taps> coefficients {};

    // planes[p · planeStride + historyRows + i] is sub-sample p + 1 of sample i of the block;
    // the rows before it are the most recent committed samples, oldest first.
    alignas (32) std::array<float, oversampling * planeStride> planes {};
    float previousInput = 0.0f;

    // The scaled inputs, the last one before the block first, and each sample's interpolation step.
    alignas (32) std::array<float, maxBlock + 1> scaled {};
    alignas (32) std::array<float, maxBlock> steps {};
    alignas (32) std::array<float, maxBlock> filterOutputs {};
};
