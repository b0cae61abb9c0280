#include "dsp/LanePath.h"

#include <atomic>

namespace
{
bool cpuHasAvx2() noexcept
{
#if defined(STILLWAVE_DSP_AVX2)
    // Runs during static initialisation, before the compiler's own CPU probe may have.
    // The probe also asks the system whether it saves the AVX registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

const bool avx2Available = cpuHasAvx2();

// Relaxed: a unit reads it once per block, and either path is right at any moment.
std::atomic<LanePath::Width> currentWidth { avx2Available ? LanePath::Width::eight : LanePath::Width::four };
} // namespace

bool LanePath::isAvailable (Width width) noexcept
{
    return width == Width::four || avx2Available;
}

LanePath::Width LanePath::current() noexcept
{
    return currentWidth.load (std::memory_order_relaxed);
}

bool LanePath::force (Width width) noexcept
{
    if (! isAvailable (width))
        return false;
    currentWidth.store (width, std::memory_order_relaxed);
    return true;
}

LanePath::Width LanePath::best() noexcept
{
    return avx2Available ? Width::eight : Width::four;
}
