#pragma once

// Eight floats operated on lane by lane in AVX registers: the wide twin of Float4, with the
// same IEEE operation per lane, so code written for either gives the same bits.
//
// Only the translation unit built with -mavx2 may include this header: everything the
// compiler emits from it uses AVX encodings, which a CPU without AVX cannot run. Its
// functions have internal linkage so that the linker can never pick one of them for code
// outside that unit.

#if ! defined(__AVX2__)
 #error "Float8.h belongs to the translation unit built with -mavx2"
#endif

#include <immintrin.h>

#include <cstddef>

namespace
{

class Float8
{
public:
    static constexpr std::size_t width = 8;

    Float8() noexcept = default;

    static Float8 broadcast (float v) noexcept { return Float8 (_mm256_set1_ps (v)); }
    static Float8 load (const float* source) noexcept { return Float8 (_mm256_loadu_ps (source)); }
    void store (float* destination) const noexcept { _mm256_storeu_ps (destination, value); }

    friend Float8 operator+ (Float8 a, Float8 b) noexcept { return Float8 (_mm256_add_ps (a.value, b.value)); }
    friend Float8 operator- (Float8 a, Float8 b) noexcept { return Float8 (_mm256_sub_ps (a.value, b.value)); }
    friend Float8 operator* (Float8 a, Float8 b) noexcept { return Float8 (_mm256_mul_ps (a.value, b.value)); }
    friend Float8 operator/ (Float8 a, Float8 b) noexcept { return Float8 (_mm256_div_ps (a.value, b.value)); }

    // |x| per lane: clears the sign bit, as fabsf does.
    Float8 absolute() const noexcept { return Float8 (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), value)); }

    // Per lane: (float) ((double) x * factor), the product rounded once in double and then to float.
    Float8 scaledInDouble (double factor) const noexcept
    {
        const __m256d scale = _mm256_set1_pd (factor);
        const __m128 low = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (value)), scale));
        const __m128 high = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (value, 1)), scale));
        return Float8 (_mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1));
    }

    // Per lane: lhs >= rhs ? ifTrue : ifFalse (false where either side is NaN).
    static Float8 selectAtLeast (Float8 lhs, Float8 rhs, Float8 ifTrue, Float8 ifFalse) noexcept
    {
        return Float8 (_mm256_blendv_ps (ifFalse.value, ifTrue.value, _mm256_cmp_ps (lhs.value, rhs.value, _CMP_GE_OQ)));
    }

    // Per lane: lhs > rhs ? ifTrue : ifFalse (false where either side is NaN).
    static Float8 selectGreater (Float8 lhs, Float8 rhs, Float8 ifTrue, Float8 ifFalse) noexcept
    {
        return Float8 (_mm256_blendv_ps (ifFalse.value, ifTrue.value, _mm256_cmp_ps (lhs.value, rhs.value, _CMP_GT_OQ)));
    }

private:
    explicit Float8 (__m256 v) noexcept : value (v) {}
    __m256 value;
};

} // namespace
