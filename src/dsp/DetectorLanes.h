#pragma once

#include <cstddef>

// The level detector's two wide stages, written once for any lane type (Float4, or Float8 in
// the AVX2 unit) over a block of samples laid out in planes: plane p holds sub-sample p + 1 of
// every sample, one sample after the other, so one vector holds the same sub-sample of
// `width` consecutive samples and every filter tap is a plain load, with no transposing.
// Each lane does exactly the scalar arithmetic of its sample, in the same order, so every
// lane type gives the same bits.
//
// The planes start with `historyRows` committed samples (the filter's reach into the past),
// followed by the block. Neither stage uses the standard library, so that the AVX2 unit
// emits nothing that code outside it could pick up.
// Where one block's stages read and write.
struct DetectorBlock
{
    float* scaled;             // [0] the last scaled input before the block; then the block's
    float* steps;              // interpolation steps, one per sample
    float* planes;             // the sub-sample planes, history rows first
    std::size_t planeStride;   // floats from one plane to the next
    const float* coefficients; // the filter's 40 taps
    const float* window;       // and their window
    float* outputs;            // the kept filter output, one per sample
};

template <typename Lanes>
class DetectorLanes
{
public:
    static constexpr std::size_t width = Lanes::width;
    static constexpr std::size_t oversampling = 8;
    static constexpr std::size_t taps = 40;
    static constexpr std::size_t historyRows = taps / oversampling;

    // Soft saturation q = u·gain / (|u·slope| + knee): linear for small u, tending to
    // ±gain/slope = ±0.8342 for large u. The gain is the float product 0.8342f × 0.0001f.
    static constexpr float saturationGain = 0.000083420004f;
    static constexpr float saturationSlope = 0.0001f;
    static constexpr float saturationKnee = 0.2756f;

    // Every stage for input[0 .. count − 1], count <= the room of the block's arrays, which must
    // reach a whole number of groups (the spare lanes work on silence).
    static void analyse (const float* input, std::size_t count, float inputScale, double fraction,
                         const DetectorBlock& block) noexcept
    {
        const std::size_t groups = (count + width - 1) / width;
        scale (input, count, inputScale, block.scaled);
        for (std::size_t i = count + 1; i <= groups * width; ++i)
            block.scaled[i] = 0.0f;
        interpolationSteps (block.scaled, groups, fraction, block.steps);
        // Sample i starts from the scaled input before it.
        shape (block.steps, block.scaled, groups, block.planes, block.planeStride);
        filter (block.planes, block.planeStride, block.coefficients, block.window, groups, block.outputs);
    }

    // Puts every input sample on the saturator's scale; scaled[0] holds the last one of the
    // block before, scaled[i + 1] receives input[i] × scale for i < count.
    static void scale (const float* input, std::size_t count, float inputScale, float* scaled) noexcept
    {
        const Lanes factor = Lanes::broadcast (inputScale);
        std::size_t i = 0;
        for (; i + width <= count; i += width)
            (Lanes::load (input + i) * factor).store (scaled + 1 + i);
        for (; i < count; ++i)
            scaled[1 + i] = input[i] * inputScale;
    }

    // The interpolation step of sample i, from scaled[i] to scaled[i + 1], as (float) ((double)
    // difference × fraction), for `groups` whole groups of samples.
    static void interpolationSteps (const float* scaled, std::size_t groups, double fraction, float* steps) noexcept
    {
        for (std::size_t first = 0; first < groups * width; first += width)
            (Lanes::load (scaled + 1 + first) - Lanes::load (scaled + first)).scaledInDouble (fraction).store (steps + first);
    }

    // Sub-sample p + 1 of sample i is start[i] + (p + 1)·step[i], saturated; written for the
    // samples 0 .. groups·width − 1 into every plane after its history rows.
    static void shape (const float* steps, const float* starts, std::size_t groups, float* planes,
                       std::size_t planeStride) noexcept
    {
        const Lanes gain = Lanes::broadcast (saturationGain);
        const Lanes slope = Lanes::broadcast (saturationSlope);
        const Lanes knee = Lanes::broadcast (saturationKnee);

        for (std::size_t group = 0; group < groups; ++group)
        {
            const std::size_t first = group * width;
            const Lanes step = Lanes::load (steps + first);
            const Lanes start = Lanes::load (starts + first);
            for (std::size_t plane = 0; plane < oversampling; ++plane)
            {
                const Lanes subSample = Lanes::broadcast (static_cast<float> (plane + 1)) * step + start;
                const Lanes saturated = (subSample * gain) / ((subSample * slope).absolute() + knee);
                saturated.store (planes + plane * planeStride + historyRows + first);
            }
        }
    }

    // The kept filter output of samples 0 .. groups·width − 1: history entry j = 8m + q of a
    // sample (0 = its newest sub-sample) is sub-sample 8 − q of the sample m before it, and
    // the taps are summed from 0 in ascending order, each as (coefficient × entry) × window.
    // Eight groups at a time share each tap's broadcast constants, and their eight sums are
    // independent chains of additions that the CPU overlaps.
    static void filter (const float* planes, std::size_t planeStride, const float* coefficients, const float* window,
                        std::size_t groups, float* outputs) noexcept
    {
        std::size_t group = 0;
        for (; group + chunkGroups <= groups; group += chunkGroups)
            filterGroups<chunkGroups> (planes, planeStride, coefficients, window, group * width, outputs);
        for (; group < groups; ++group)
            filterGroups<1> (planes, planeStride, coefficients, window, group * width, outputs);
    }

private:
    static constexpr std::size_t chunkGroups = 8;

    template <std::size_t count>
    static void filterGroups (const float* planes, std::size_t planeStride, const float* coefficients,
                              const float* window, std::size_t first, float* outputs) noexcept
    {
        Lanes sums[count];
        for (std::size_t g = 0; g < count; ++g)
            sums[g] = Lanes::broadcast (0.0f);

        for (std::size_t row = 0; row < historyRows; ++row)
        {
            for (std::size_t entry = 0; entry < oversampling; ++entry)
            {
                const std::size_t tap = row * oversampling + entry;
                const Lanes coefficient = Lanes::broadcast (coefficients[tap]);
                const Lanes weight = Lanes::broadcast (window[tap]);
                const float* source = planes + (oversampling - 1 - entry) * planeStride + historyRows - row + first;
                for (std::size_t g = 0; g < count; ++g)
                    sums[g] = sums[g] + (coefficient * Lanes::load (source + g * width)) * weight;
            }
        }

        for (std::size_t g = 0; g < count; ++g)
            sums[g].store (outputs + first + g * width);
    }
};
