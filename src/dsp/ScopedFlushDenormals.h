#pragma once

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

// Flushes denormal results to zero and reads denormal inputs as zero for the lifetime of
// the object, then restores the previous mode. The plug-in's processor runs every block
// this way (through its framework's equivalent); anything else that drives the DSP
// directly should too, so that it gets the same bits.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
    {
#if defined(__SSE__) || defined(_M_X64)
        savedMode = _mm_getcsr();
        _mm_setcsr (savedMode | flushToZero | denormalsAreZero);
#endif
    }

    ~ScopedFlushDenormals()
    {
#if defined(__SSE__) || defined(_M_X64)
        _mm_setcsr (savedMode);
#endif
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if defined(__SSE__) || defined(_M_X64)
    static constexpr unsigned int flushToZero = 0x8000u;      // MXCSR.FTZ
    static constexpr unsigned int denormalsAreZero = 0x0040u; // MXCSR.DAZ
    unsigned int savedMode = 0;
#endif
};
