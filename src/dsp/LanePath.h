#pragma once

// Which lanes the DSP's wide stages run in: four (SSE2, or the portable lanes) everywhere, or
// eight (AVX2) where the DSP was built with them and the CPU and system support them. Both
// give the same bits; the choice only changes the speed. It is made once, when the library
// is loaded; tests and benchmarks may force either path to compare them.
class LanePath
{
public:
    enum class Width
    {
        four,
        eight
    };

    // Whether this build and this CPU can run the path.
    static bool isAvailable (Width width) noexcept;

    // The path the stages take now.
    static Width current() noexcept;

    // Makes every unit take `width` from its next block on. False (and nothing changes)
    // when the path is not available.
    static bool force (Width width) noexcept;

    // The widest available path, as chosen at load.
    static Width best() noexcept;

    LanePath() = delete;
};
