// Compiled with -mavx2 (and still without contraction into fused multiply-adds): each lane
// runs exactly the double operations of ExactMath's quick float stage for 10^e.

#include "dsp/GainLanesAvx2.h"

#include "dsp/ExactMathQuick.h"
#include "dsp/Float8.h"
#include "dsp/ExactMathTables.h"
#include "dsp/GainLaw.h"

#include <immintrin.h>

namespace
{
namespace quick = exact_math_quick;
namespace tables = exact_math_tables;

constexpr std::size_t lanes = 4;

// 10^e for four exponents in (exp10NormalAbove, 0), as ExactMath's quick stage gives it, and
// in `settled` a mask of the lanes whose result that stage settles.
__m128 quickExp10 (__m128 exponent, __m256i& settled) noexcept
{
    const __m256d z = _mm256_mul_pd (_mm256_cvtps_pd (exponent), _mm256_set1_pd (tables::fineStepsPerDecade));
    const __m256d shift = _mm256_set1_pd (quick::roundingShift);
    const __m256d shifted = _mm256_add_pd (z, shift);
    const __m256d s = _mm256_sub_pd (z, _mm256_sub_pd (shifted, shift));

    // 2^octave · 2^(j/512) to nearest, straight from the bits, j the step's low nine bits.
    const __m256i k = _mm256_castpd_si256 (shifted);
    const __m256i j = _mm256_and_si256 (k, _mm256_set1_epi64x (tables::fineStepsPerOctave - 1));
    const __m256i tableBits = _mm256_i64gather_epi64 (reinterpret_cast<const long long*> (tables::nearestPowerOfTwoBits.data()), j, 8);
    const __m256d power = _mm256_castsi256_pd (_mm256_add_epi64 (tableBits, _mm256_slli_epi64 (k, 43)));

    const __m256d one = _mm256_set1_pd (1.0);
    const __m256d linear = _mm256_add_pd (one, _mm256_mul_pd (s, _mm256_set1_pd (tables::fineStep)));
    const __m256d quadratic = _mm256_mul_pd (s, _mm256_mul_pd (s, _mm256_set1_pd (tables::fineStepSquaredHalf)));
    const __m256d estimate = _mm256_mul_pd (power, _mm256_add_pd (linear, quadratic));

    // Settled when the estimate lies further than the tolerance from a float's halfway point.
    const __m256i offset = _mm256_set1_epi64x (static_cast<long long> (quick::quickFloatTolerance - quick::floatHalfway));
    const __m256i below = _mm256_and_si256 (_mm256_add_epi64 (_mm256_castpd_si256 (estimate), offset),
                                            _mm256_set1_epi64x (static_cast<long long> (quick::belowFloatPrecision)));
    settled = _mm256_cmpgt_epi64 (below, _mm256_set1_epi64x (static_cast<long long> (2 * quick::quickFloatTolerance)));
    return _mm256_cvtpd_ps (estimate);
}

// One bit per lane of a 64-bit lane mask, narrowed to four bits.
int laneBits (__m256i mask) noexcept { return _mm256_movemask_pd (_mm256_castsi256_pd (mask)); }
} // namespace

void GainLanesAvx2::exponents (const float* envelopes, const float* thresholds, float* exponents,
                               std::size_t count) noexcept
{
    for (std::size_t first = 0; first < count; first += Float8::width)
        GainLaw::exponents (Float8::load (envelopes + first), Float8::load (thresholds + first)).store (exponents + first);
}

void GainLanesAvx2::gains (const float* inputs, const float* exponents, float* gains, std::size_t count) noexcept
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 unity = _mm_set1_ps (1.0f);
    const __m128 normalAbove = _mm_set1_ps (quick::exp10NormalAbove);

    std::size_t first = 0;
    for (; first + lanes <= count; first += lanes)
    {
        const __m128 input = _mm_loadu_ps (inputs + first);
        const __m128 exponent = _mm_loadu_ps (exponents + first);
        // As gainFor(): a power only where the exponent is below zero and the input not zero.
        const __m128 powered = _mm_and_ps (_mm_cmp_ps (exponent, zero, _CMP_LT_OQ), _mm_cmp_ps (input, zero, _CMP_NEQ_UQ));
        // While the gate is open whole groups need no power at all.
        if (_mm_movemask_ps (powered) == 0)
        {
            _mm_storeu_ps (gains + first, unity);
            continue;
        }
        const __m128 quickDomain = _mm_and_ps (powered, _mm_cmp_ps (exponent, normalAbove, _CMP_GT_OQ));

        __m256i settledWide;
        const __m128 power = quickExp10 (exponent, settledWide);
        const int settled = laneBits (settledWide) & _mm_movemask_ps (quickDomain);

        _mm_storeu_ps (gains + first, _mm_blendv_ps (unity, power, powered));
        // The rest of the powered lanes take the scalar function's later stages.
        int rest = _mm_movemask_ps (powered) & ~settled;
        while (rest != 0)
        {
            const int lane = __builtin_ctz (static_cast<unsigned int> (rest));
            const std::size_t i = first + static_cast<std::size_t> (lane);
            gains[i] = GainLaw::gainFor (inputs[i], exponents[i]);
            rest &= rest - 1;
        }
    }

    for (; first < count; ++first)
        gains[first] = GainLaw::gainFor (inputs[first], exponents[first]);
}
