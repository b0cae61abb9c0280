// Compiled with -mavx2 (and still without contraction into fused multiply-adds): each lane
// runs exactly the double operations of ExactMath's quick stage of exp.

#include "dsp/EnvelopeLanesAvx2.h"

#include "dsp/ExactMath.h"
#include "dsp/ExactMathQuick.h"
#include "dsp/ExactMathTables.h"

#include <immintrin.h>

namespace
{
namespace quick = exact_math_quick;
namespace tables = exact_math_tables;

constexpr std::size_t lanes = 4;

__m256d broadcast (double value) noexcept { return _mm256_set1_pd (value); }

// e^x for four arguments in (expZeroBelowOrAt, 0], as ExactMath's quick stage gives it, and
// in `settled` a mask of the lanes whose result that stage settles.
__m256d quickExp (__m256d x, __m256d& settled) noexcept
{
    // x = k·ln2/256 + r with k the nearest integer, in the low 32 bits of the shifted sum.
    const __m256d shift = broadcast (quick::roundingShift);
    const __m256d shifted = _mm256_add_pd (_mm256_mul_pd (x, broadcast (tables::stepsPerUnit)), shift);
    const __m256d count = _mm256_sub_pd (shifted, shift);
    const __m256i k = _mm256_castpd_si256 (shifted);
    const __m256i index = _mm256_and_si256 (k, _mm256_set1_epi64x (tables::stepsPerOctave - 1));
    // k div 256 rounded down, through an unsigned shift of k + 2^31 in the low 32 bits.
    const __m256i biased = _mm256_and_si256 (_mm256_add_epi64 (k, _mm256_set1_epi64x (0x80000000ll)),
                                             _mm256_set1_epi64x (0xffffffffll));
    const __m256i octave = _mm256_sub_epi64 (_mm256_srli_epi64 (biased, 8), _mm256_set1_epi64x (1ll << 23));

    // Each table entry is {leading, logGap}: two doubles, 16 bytes.
    const auto* entries = reinterpret_cast<const double*> (tables::quickPowersOfTwo.data());
    const __m256i entryIndex = _mm256_slli_epi64 (index, 1);
    const __m256d leading = _mm256_i64gather_pd (entries, entryIndex, 8);
    const __m256d logGap = _mm256_i64gather_pd (entries + 1, entryIndex, 8);

    const __m256d rHigh = _mm256_sub_pd (x, _mm256_mul_pd (count, broadcast (tables::stepHigh)));
    const __m256d rRest =
        _mm256_sub_pd (_mm256_add_pd (_mm256_mul_pd (count, broadcast (tables::stepRest)), logGap), _mm256_setzero_pd());
    const __m256d r = _mm256_sub_pd (rHigh, rRest);
    const __m256d grid = broadcast (quick::gridShift);
    const __m256d r16 = _mm256_sub_pd (_mm256_add_pd (rHigh, grid), grid);
    const __m256d rBelow = _mm256_sub_pd (_mm256_sub_pd (rHigh, r16), rRest);

    const __m256d rSquared = _mm256_mul_pd (r, r);
    const __m256d lowTerms = _mm256_mul_pd (
        rSquared, _mm256_add_pd (broadcast (0.5), _mm256_mul_pd (r, broadcast (tables::inverseFactorial3))));
    const __m256d highTerms =
        _mm256_mul_pd (_mm256_mul_pd (rSquared, rSquared),
                       _mm256_add_pd (broadcast (tables::inverseFactorial4), _mm256_mul_pd (r, broadcast (tables::inverseFactorial5))));
    const __m256d beyondLinear = _mm256_add_pd (lowTerms, highTerms);

    const __m256d high = _mm256_add_pd (leading, _mm256_mul_pd (leading, r16));
    const __m256d low = _mm256_mul_pd (leading, _mm256_add_pd (rBelow, beyondLinear));
    const __m256d bound = broadcast (quick::quickExpBound);
    const __m256d up = _mm256_add_pd (high, _mm256_add_pd (low, bound));
    const __m256d down = _mm256_add_pd (high, _mm256_sub_pd (low, bound));

    // From 2^−1021 up every result is normal, and scaling the rounded sum is exact.
    const __m256i normal = _mm256_cmpgt_epi64 (octave, _mm256_set1_epi64x (-1022));
    settled = _mm256_and_pd (_mm256_cmp_pd (up, down, _CMP_EQ_OQ), _mm256_castsi256_pd (normal));

    // 2^octave from its exponent field (the unsettled lanes' value is never used).
    const __m256i field = _mm256_slli_epi64 (_mm256_add_epi64 (octave, _mm256_set1_epi64x (1023)), 52);
    return _mm256_mul_pd (up, _mm256_castsi256_pd (field));
}

// Step count firstStep + offset, saturated at lastStep as the envelope's count is.
int32_t stepFor (int32_t firstStep, std::size_t offset, int32_t lastStep) noexcept
{
    const int32_t step = firstStep + static_cast<int32_t> (offset);
    return step < lastStep ? step : lastStep;
}

// The scalar function's argument for step count n, exactly as the envelope computes it.
double argument (int32_t step, double rate) noexcept { return -static_cast<double> (step) * rate; }
} // namespace

void EnvelopeLanesAvx2::fallingFactors (int32_t firstStep, int32_t lastStep, double rate, double* factors,
                                        std::size_t count) noexcept
{
    const __m128i offsets = _mm_setr_epi32 (0, 1, 2, 3);
    const __m128i last = _mm_set1_epi32 (lastStep);
    const __m256d sign = broadcast (-0.0);
    const __m256d zeroBelow = broadcast (tables::expZeroBelowOrAt);

    std::size_t first = 0;
    for (; first + lanes <= count; first += lanes)
    {
        // The envelope's step counts stay far below 2^31: no lane wraps.
        const __m128i steps = _mm_min_epi32 (_mm_add_epi32 (_mm_set1_epi32 (stepFor (firstStep, first, lastStep)), offsets), last);
        const __m256d x = _mm256_mul_pd (_mm256_xor_pd (_mm256_cvtepi32_pd (steps), sign), broadcast (rate));

        __m256d settled;
        _mm256_storeu_pd (factors + first, quickExp (x, settled));

        // The scalar function's own domain test comes first; lanes outside it, or unsettled,
        // take the scalar function whole.
        const __m256d inDomain =
            _mm256_and_pd (_mm256_cmp_pd (x, zeroBelow, _CMP_GT_OQ), _mm256_cmp_pd (x, _mm256_setzero_pd(), _CMP_LE_OQ));
        int rest = ~_mm256_movemask_pd (_mm256_and_pd (settled, inDomain)) & 0xf;
        while (rest != 0)
        {
            const auto lane = static_cast<std::size_t> (__builtin_ctz (static_cast<unsigned int> (rest)));
            factors[first + lane] = ExactMath::exp (argument (stepFor (firstStep, first + lane, lastStep), rate));
            rest &= rest - 1;
        }
    }

    for (; first < count; ++first)
        factors[first] = ExactMath::exp (argument (stepFor (firstStep, first, lastStep), rate));
}
