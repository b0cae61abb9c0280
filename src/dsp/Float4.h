#pragma once

#include <array>
#include <cmath>
#include <cstddef>

// STILLWAVE_FLOAT4_SCALAR forces the portable lanes (used to check that both give the same bits).
#if ! defined(STILLWAVE_FLOAT4_SCALAR) && (defined(__SSE2__) || defined(_M_X64))
 #define STILLWAVE_FLOAT4_SSE 1
 #include <emmintrin.h>
#else
 #define STILLWAVE_FLOAT4_SSE 0
#endif

// Four floats operated on lane by lane. Every operation is the IEEE single-precision
// operation of its scalar counterpart in each lane (no fused multiply-add, no
// approximate reciprocal), so code written with Float4 gives the same bits as the
// same code written with float. SSE2 is the x86-64 baseline; elsewhere the lanes are
// plain floats.
class Float4
{
public:
    static constexpr std::size_t width = 4;

    Float4() noexcept = default;

    static Float4 broadcast (float value) noexcept;
    static Float4 lanes (float lane0, float lane1, float lane2, float lane3) noexcept;
    static Float4 load (const float* source) noexcept;
    void store (float* destination) const noexcept;

    friend Float4 operator+ (Float4 a, Float4 b) noexcept;
    friend Float4 operator- (Float4 a, Float4 b) noexcept;
    friend Float4 operator* (Float4 a, Float4 b) noexcept;
    friend Float4 operator/ (Float4 a, Float4 b) noexcept;

    // Per lane: a < b ? a : b, and a > b ? a : b (b where either side is NaN). std::min (x, y)
    // is lesserOf (y, x) and std::max (x, y) is greaterOf (y, x).
    static Float4 lesserOf (Float4 a, Float4 b) noexcept;
    static Float4 greaterOf (Float4 a, Float4 b) noexcept;

    // |x| per lane: clears the sign bit, as fabsf does.
    Float4 absolute() const noexcept;
    // Per lane: (float) ((double) x * factor), the product rounded once in double and then to float.
    Float4 scaledInDouble (double factor) const noexcept;
    // Per lane: (float) ((double) x * factors[lane]), each product rounded once in double and then to float.
    Float4 scaledInDouble (const double* factors) const noexcept;
    // The lanes moved up by one, the last lane of `before` first: { before[3], lane 0, lane 1, lane 2 }.
    Float4 shiftedUp (Float4 before) const noexcept;
    // Bit `lane` set where a > b in that lane (clear where either side is NaN).
    static int greaterMask (Float4 a, Float4 b) noexcept;
    // Lanes in the opposite order.
    Float4 reversed() const noexcept;
    // Per lane: lhs >= rhs ? ifTrue : ifFalse (false where either side is NaN).
    static Float4 selectAtLeast (Float4 lhs, Float4 rhs, Float4 ifTrue, Float4 ifFalse) noexcept;
    // Per lane: lhs > rhs ? ifTrue : ifFalse (false where either side is NaN).
    static Float4 selectGreater (Float4 lhs, Float4 rhs, Float4 ifTrue, Float4 ifFalse) noexcept;
    // Treats the four values as the rows of a 4 × 4 matrix and transposes it in place.
    static void transpose (Float4& row0, Float4& row1, Float4& row2, Float4& row3) noexcept;

private:
#if STILLWAVE_FLOAT4_SSE
    explicit Float4 (__m128 v) noexcept : value (v) {}
    __m128 value;
#else
    explicit Float4 (const std::array<float, 4>& v) noexcept : value (v) {}
    std::array<float, 4> value;
#endif
};

#if STILLWAVE_FLOAT4_SSE

inline Float4 Float4::broadcast (float v) noexcept { return Float4 (_mm_set1_ps (v)); }
inline Float4 Float4::lanes (float a, float b, float c, float d) noexcept { return Float4 (_mm_setr_ps (a, b, c, d)); }
inline Float4 Float4::load (const float* source) noexcept { return Float4 (_mm_loadu_ps (source)); }
inline void Float4::store (float* destination) const noexcept { _mm_storeu_ps (destination, value); }
inline Float4 operator+ (Float4 a, Float4 b) noexcept { return Float4 (_mm_add_ps (a.value, b.value)); }
inline Float4 operator- (Float4 a, Float4 b) noexcept { return Float4 (_mm_sub_ps (a.value, b.value)); }
inline Float4 operator* (Float4 a, Float4 b) noexcept { return Float4 (_mm_mul_ps (a.value, b.value)); }
inline Float4 operator/ (Float4 a, Float4 b) noexcept { return Float4 (_mm_div_ps (a.value, b.value)); }

inline Float4 Float4::lesserOf (Float4 a, Float4 b) noexcept { return Float4 (_mm_min_ps (a.value, b.value)); }
inline Float4 Float4::greaterOf (Float4 a, Float4 b) noexcept { return Float4 (_mm_max_ps (a.value, b.value)); }

inline Float4 Float4::absolute() const noexcept
{
    return Float4 (_mm_andnot_ps (_mm_set1_ps (-0.0f), value));
}

inline Float4 Float4::scaledInDouble (double factor) const noexcept
{
    const __m128d scale = _mm_set1_pd (factor);
    const __m128 low = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (value), scale));
    const __m128 high = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (value, value)), scale));
    return Float4 (_mm_movelh_ps (low, high));
}

inline Float4 Float4::scaledInDouble (const double* factors) const noexcept
{
    const __m128 low = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (value), _mm_loadu_pd (factors)));
    const __m128 high = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (value, value)), _mm_loadu_pd (factors + 2)));
    return Float4 (_mm_movelh_ps (low, high));
}

inline Float4 Float4::shiftedUp (Float4 before) const noexcept
{
    // { before[3], before[3], lane 0, lane 0 }, then its lanes 0 and 2 with lanes 1 and 2.
    const __m128 joint = _mm_shuffle_ps (before.value, value, _MM_SHUFFLE (0, 0, 3, 3));
    return Float4 (_mm_shuffle_ps (joint, value, _MM_SHUFFLE (2, 1, 2, 0)));
}

inline int Float4::greaterMask (Float4 a, Float4 b) noexcept { return _mm_movemask_ps (_mm_cmpgt_ps (a.value, b.value)); }

inline Float4 Float4::reversed() const noexcept
{
    return Float4 (_mm_shuffle_ps (value, value, _MM_SHUFFLE (0, 1, 2, 3)));
}

inline Float4 Float4::selectAtLeast (Float4 lhs, Float4 rhs, Float4 ifTrue, Float4 ifFalse) noexcept
{
    const __m128 mask = _mm_cmpge_ps (lhs.value, rhs.value);
    return Float4 (_mm_or_ps (_mm_and_ps (mask, ifTrue.value), _mm_andnot_ps (mask, ifFalse.value)));
}

inline Float4 Float4::selectGreater (Float4 lhs, Float4 rhs, Float4 ifTrue, Float4 ifFalse) noexcept
{
    const __m128 mask = _mm_cmpgt_ps (lhs.value, rhs.value);
    return Float4 (_mm_or_ps (_mm_and_ps (mask, ifTrue.value), _mm_andnot_ps (mask, ifFalse.value)));
}

inline void Float4::transpose (Float4& row0, Float4& row1, Float4& row2, Float4& row3) noexcept
{
    _MM_TRANSPOSE4_PS (row0.value, row1.value, row2.value, row3.value);
}

#else

inline Float4 Float4::broadcast (float v) noexcept { return Float4 ({ v, v, v, v }); }
inline Float4 Float4::lanes (float a, float b, float c, float d) noexcept { return Float4 ({ a, b, c, d }); }
inline Float4 Float4::load (const float* s) noexcept { return Float4 ({ s[0], s[1], s[2], s[3] }); }

inline void Float4::store (float* destination) const noexcept
{
    for (std::size_t lane = 0; lane < 4; ++lane)
        destination[lane] = value[lane];
}

 #define STILLWAVE_FLOAT4_LANEWISE(op)                                           \
     inline Float4 operator op (Float4 a, Float4 b) noexcept                     \
     {                                                                           \
         return Float4 ({ a.value[0] op b.value[0], a.value[1] op b.value[1],    \
                          a.value[2] op b.value[2], a.value[3] op b.value[3] }); \
     }
STILLWAVE_FLOAT4_LANEWISE (+)
STILLWAVE_FLOAT4_LANEWISE (-)
STILLWAVE_FLOAT4_LANEWISE (*)
STILLWAVE_FLOAT4_LANEWISE (/)
 #undef STILLWAVE_FLOAT4_LANEWISE

inline Float4 Float4::lesserOf (Float4 a, Float4 b) noexcept
{
    Float4 result;
    for (std::size_t lane = 0; lane < 4; ++lane)
        result.value[lane] = a.value[lane] < b.value[lane] ? a.value[lane] : b.value[lane];
    return result;
}

inline Float4 Float4::greaterOf (Float4 a, Float4 b) noexcept
{
    Float4 result;
    for (std::size_t lane = 0; lane < 4; ++lane)
        result.value[lane] = a.value[lane] > b.value[lane] ? a.value[lane] : b.value[lane];
    return result;
}

inline Float4 Float4::absolute() const noexcept
{
    return Float4 ({ std::fabs (value[0]), std::fabs (value[1]), std::fabs (value[2]), std::fabs (value[3]) });
}

inline Float4 Float4::scaledInDouble (double factor) const noexcept
{
    Float4 result;
    for (std::size_t lane = 0; lane < 4; ++lane)
        result.value[lane] = static_cast<float> (static_cast<double> (value[lane]) * factor);
    return result;
}

inline Float4 Float4::scaledInDouble (const double* factors) const noexcept
{
    Float4 result;
    for (std::size_t lane = 0; lane < 4; ++lane)
        result.value[lane] = static_cast<float> (static_cast<double> (value[lane]) * factors[lane]);
    return result;
}

inline Float4 Float4::shiftedUp (Float4 before) const noexcept
{
    return Float4 ({ before.value[3], value[0], value[1], value[2] });
}

inline int Float4::greaterMask (Float4 a, Float4 b) noexcept
{
    int mask = 0;
    for (std::size_t lane = 0; lane < 4; ++lane)
        if (a.value[lane] > b.value[lane])
            mask |= 1 << lane;
    return mask;
}

inline Float4 Float4::reversed() const noexcept { return Float4 ({ value[3], value[2], value[1], value[0] }); }

inline Float4 Float4::selectAtLeast (Float4 lhs, Float4 rhs, Float4 ifTrue, Float4 ifFalse) noexcept
{
    Float4 result;
    for (std::size_t lane = 0; lane < 4; ++lane)
        result.value[lane] = lhs.value[lane] >= rhs.value[lane] ? ifTrue.value[lane] : ifFalse.value[lane];
    return result;
}

inline Float4 Float4::selectGreater (Float4 lhs, Float4 rhs, Float4 ifTrue, Float4 ifFalse) noexcept
{
    Float4 result;
    for (std::size_t lane = 0; lane < 4; ++lane)
        result.value[lane] = lhs.value[lane] > rhs.value[lane] ? ifTrue.value[lane] : ifFalse.value[lane];
    return result;
}

inline void Float4::transpose (Float4& row0, Float4& row1, Float4& row2, Float4& row3) noexcept
{
    const Float4 r0 = row0, r1 = row1, r2 = row2, r3 = row3;
    row0 = Float4 ({ r0.value[0], r1.value[0], r2.value[0], r3.value[0] });
    row1 = Float4 ({ r0.value[1], r1.value[1], r2.value[1], r3.value[1] });
    row2 = Float4 ({ r0.value[2], r1.value[2], r2.value[2], r3.value[2] });
    row3 = Float4 ({ r0.value[3], r1.value[3], r2.value[3], r3.value[3] });
}

#endif
