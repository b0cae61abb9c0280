#include "DomainWalk.h"

#include "LongDoubleExp.h"
#include "MpfrOracle.h"

#include "dsp/ExactMath.h"

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
// The unit's arguments, computed exactly as the unit computes them.
constexpr double fallingRate = 0.00000273100375;
constexpr float risingRate = 0.000020246249f;
constexpr uint64_t stepCounts = 500000000;

double fallingArgument (uint64_t n) { return -static_cast<double> (static_cast<int32_t> (n)) * fallingRate; }
float risingArgument (uint64_t n) { return -static_cast<float> (static_cast<int32_t> (n)) * risingRate; }

// Negative floats by the bits of their magnitude: 1 is the smallest subnormal.
float negativeFloat (uint64_t magnitudeBits)
{
    const auto bits = static_cast<uint32_t> (magnitudeBits) | 0x80000000u;
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

uint64_t magnitudeBitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits & 0x7fffffffu;
}

// 10^e for the e the gain law can produce and beyond: every float from −46 up to −0.
const uint64_t lastProvedExponent = magnitudeBitsOf (46.0f);
const uint64_t negativeInfinity = magnitudeBitsOf (std::numeric_limits<float>::infinity());

constexpr uint64_t sampleStride = 97;
constexpr uint64_t window = 1 << 16;
constexpr uint64_t chunkItems = 1 << 16;

struct Range
{
    uint64_t begin;
    uint64_t end;
    uint64_t stride;
};

std::vector<Range> rangesFor (uint64_t begin, uint64_t end, const std::vector<uint64_t>& edges, bool sample)
{
    if (! sample)
        return { { begin, end, 1 } };

    std::vector<Range> ranges { { begin, end, sampleStride } };
    for (const uint64_t edge : edges)
    {
        const uint64_t from = std::max (begin, edge > window / 2 ? edge - window / 2 : 0);
        ranges.push_back ({ from, std::min (end, from + window), 1 });
    }
    return ranges;
}

template <typename T>
std::string hex (T value)
{
    char text[64];
    std::snprintf (text, sizeof text, "%a", static_cast<double> (value));
    return text;
}

// The rounding interval of a double or float result o: the exact value must lie strictly
// between the halfway points to its neighbours. Both are exact in extended precision.
// Neighbours of a positive or zero finite double or float, by their bits.
template <typename T, typename Bits>
T stepped (T value, int direction)
{
    Bits bits;
    std::memcpy (&bits, &value, sizeof bits);
    bits = direction > 0 ? bits + 1 : bits - 1;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

double neighbour (double value, int direction) { return stepped<double, uint64_t> (value, direction); }
float neighbour (float value, int direction) { return stepped<float, uint32_t> (value, direction); }

// The estimate's interval (its bound doubled, which also covers the roundings of the
// interval's ends) lies strictly inside the rounding interval of `result`, shrunk by a
// relative margin.
template <typename T>
bool estimateRoundsTo (long double estimate, T result, long double margin = 0.0L)
{
    const long double width = estimate * (2 * LongDoubleExp::relativeError);
    const long double low = estimate - width;
    const long double high = estimate + width;
    const long double upper = (static_cast<long double> (result) + neighbour (result, +1)) / 2;
    if (! (high < upper * (1 - margin)))
        return false;
    if (result == 0)
        return true;
    const long double lower = (static_cast<long double> (result) + neighbour (result, -1)) / 2;
    return low > lower * (1 + margin);
}

struct Worker
{
    MpfrOracle oracle;
    DomainWalk::Report counts;
};

void note (Worker& worker, const std::string& text)
{
    if (worker.counts.notes.size() < 50)
        worker.counts.notes.push_back (text);
}

void count (Worker& worker, ExactMath::Stage stage)
{
    switch (stage)
    {
        case ExactMath::Stage::quick: break;
        case ExactMath::Stage::second: ++worker.counts.secondStage; break;
        case ExactMath::Stage::accurate: ++worker.counts.accurateStage; break;
        case ExactMath::Stage::unsettled: ++worker.counts.unsettled; break;
    }
}

/** The checks every argument goes through: the stage it took, whether the C library agrees,
    and whether the estimate proves the result, with MPFR asked only where it cannot. Answers
    MPFR's value when it was asked. `describe` names the argument, and runs only for a note. */
template <typename T, typename AskMpfr, typename Describe>
std::optional<T> checkResult (Worker& worker, ExactMath::Stage stage, T result, T library, long double estimate,
                              long double margin, AskMpfr&& askMpfr, Describe&& describe)
{
    ++worker.counts.arguments;
    count (worker, stage);
    if (library != result)
        ++worker.counts.libraryDiffers;
    if (estimateRoundsTo (estimate, result, margin))
        return std::nullopt;

    ++worker.counts.askedMpfr;
    const T expected = askMpfr();
    if (expected != result)
    {
        ++worker.counts.wrong;
        note (worker, describe() + ": " + hex (result) + " instead of " + hex (expected));
    }
    return expected;
}

// Runs check(item, previousItem, worker) over every item of the ranges on `threads`
// threads; previousItem is the item before in the same range, or none.
using Check = std::function<void (uint64_t, const uint64_t*, Worker&)>;

DomainWalk::Report walk (const std::string& name, const std::vector<Range>& ranges, unsigned threads, const Check& check)
{
    struct Chunk
    {
        Range range;
        uint64_t first;
    };
    std::vector<Chunk> chunks;
    for (const Range& range : ranges)
        for (uint64_t first = range.begin; first < range.end; first += chunkItems * range.stride)
            chunks.push_back ({ range, first });

    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next { 0 };
    std::vector<Worker> workers (std::max (1u, threads));
    std::vector<std::thread> pool;
    for (Worker& worker : workers)
        pool.emplace_back ([&] {
            for (std::size_t c = next++; c < chunks.size(); c = next++)
            {
                const Chunk& chunk = chunks[c];
                const uint64_t last = std::min (chunk.range.end, chunk.first + chunkItems * chunk.range.stride);
                for (uint64_t item = chunk.first; item < last; item += chunk.range.stride)
                {
                    const uint64_t previous = item - chunk.range.stride;
                    check (item, item >= chunk.range.begin + chunk.range.stride ? &previous : nullptr, worker);
                }
            }
            // MPFR keeps per-thread caches until told otherwise.
            mpfr_free_cache2 (MPFR_FREE_LOCAL_CACHE);
        });
    for (auto& thread : pool)
        thread.join();

    DomainWalk::Report total;
    total.name = name;
    for (const Worker& worker : workers)
    {
        const auto& part = worker.counts;
        total.arguments += part.arguments;
        total.askedMpfr += part.askedMpfr;
        total.secondStage += part.secondStage;
        total.accurateStage += part.accurateStage;
        total.unsettled += part.unsettled;
        total.wrong += part.wrong;
        total.libraryDiffers += part.libraryDiffers;
        total.doubleRoundingDiffers += part.doubleRoundingDiffers;
        total.zeroTail += part.zeroTail;
        total.notes.insert (total.notes.end(), part.notes.begin(), part.notes.end());
    }
    total.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return total;
}

const LongDoubleExp& estimator()
{
    static const LongDoubleExp instance;
    return instance;
}
} // namespace

DomainWalk::Report DomainWalk::exp (const Options& options)
{
    const LongDoubleExp& estimate = estimator();
    // Edges: the first subnormal result (x < −1022·ln2) and the first zero (x < −1075·ln2).
    const auto subnormalFrom = static_cast<uint64_t> (1022.0 * 0.6931471805599453 / fallingRate);
    const auto zeroFrom = static_cast<uint64_t> (1075.0 * 0.6931471805599453 / fallingRate);
    const auto ranges = rangesFor (0, stepCounts, { 0, subnormalFrom, zeroFrom, stepCounts }, options.sample);

    auto report = walk ("exp", ranges, options.threads, [&] (uint64_t n, const uint64_t*, Worker& worker) {
        const double x = fallingArgument (n);
        ExactMath::Stage stage;
        const double result = ExactMath::exp (x, stage);
        // clang-format off
        checkResult (worker, stage, result, std::exp (x), estimate.exp (x), 0.0L,
                     [&] { return worker.oracle.expToDouble (x); },
                     [&] { return "exp n=" + std::to_string (n) + " x=" + hex (x); });
        // clang-format on
    });
    report.domain = "x = -n * 0.00000273100375 (double), n = 0 .. 499999999";
    return report;
}

DomainWalk::Report DomainWalk::expf (const Options& options)
{
    const LongDoubleExp& estimate = estimator();
    const auto subnormalFrom = static_cast<uint64_t> (126.0 * 0.6931471805599453 / risingRate);
    const auto zeroFrom = static_cast<uint64_t> (150.0 * 0.6931471805599453 / risingRate);
    const auto ranges = rangesFor (0, stepCounts, { 0, subnormalFrom, zeroFrom, stepCounts }, options.sample);

    auto report = walk ("expf", ranges, options.threads, [&] (uint64_t n, const uint64_t* previous, Worker& worker) {
        const float x = risingArgument (n);
        // Step counts beyond 2^24 share their float; each distinct argument is checked once.
        if (previous != nullptr && risingArgument (*previous) == x)
            return;

        ExactMath::Stage stage;
        const float result = ExactMath::expf (x, stage);
        // clang-format off
        checkResult (worker, stage, result, std::exp (x), estimate.exp (x), 0.0L,
                     [&] { return worker.oracle.expToFloat (x); },
                     [&] { return "expf n=" + std::to_string (n) + " x=" + hex (x); });
        // clang-format on
    });
    report.domain = "x = -(float) n * 0.000020246249f (float), n = 0 .. 499999999, each distinct x once";
    return report;
}

DomainWalk::Report DomainWalk::exp10 (const Options& options)
{
    const LongDoubleExp& estimate = estimator();
    const std::vector<uint64_t> edges { 1,
                                        magnitudeBitsOf (1.0f),
                                        magnitudeBitsOf (37.9f),
                                        magnitudeBitsOf (45.15f),
                                        lastProvedExponent };
    const auto ranges = rangesFor (1, lastProvedExponent + 1, edges, options.sample);

    auto report = walk ("exp10AsFloat", ranges, options.threads, [&] (uint64_t item, const uint64_t*, Worker& worker) {
        const float e = negativeFloat (item);
        ExactMath::Stage stage;
        const float result = ExactMath::exp10AsFloat (e, stage);
        // Via the double: also keep the estimate more than half a double's place from
        // every float boundary, so that the double's own rounding cannot reach one.
        // clang-format off
        const auto asked = checkResult (worker, stage, result, static_cast<float> (std::pow (10.0, static_cast<double> (e))),
                                        estimate.exp10 (e), 0x1p-52L,
                                        [&] { return worker.oracle.exp10ToDoubleThenFloat (e); },
                                        [&] { return "exp10AsFloat e=" + hex (e); });
        // clang-format on
        if (! asked.has_value())
            return;

        const float expected = *asked;
        const float straight = worker.oracle.exp10ToFloat (e);
        if (straight != expected)
        {
            ++worker.counts.doubleRoundingDiffers;
            // clang-format off
            note (worker, "exp10AsFloat e=" + hex (e) + ": via double " + hex (expected) + ", straight to float "
                              + hex (straight));
            // clang-format on
        }
    });

    // Below −46 every result is zero, as 10^−46 < 2^−150 (checked with MPFR below): the
    // walk only confirms that ExactMath says zero all the way down to −infinity.
    const auto tail = rangesFor (lastProvedExponent + 1, negativeInfinity + 1, { negativeInfinity }, options.sample);
    const auto zeros = walk ("", tail, options.threads, [&] (uint64_t item, const uint64_t*, Worker& worker) {
        const float e = negativeFloat (item);
        const float result = ExactMath::exp10AsFloat (e);
        ++worker.counts.zeroTail;
        if (result != 0.0f || std::signbit (result))
        {
            ++worker.counts.wrong;
            note (worker, "exp10AsFloat e=" + hex (e) + ": " + hex (result) + " instead of 0");
        }
    });
    report.zeroTail = zeros.zeroTail;
    report.wrong += zeros.wrong;
    report.notes.insert (report.notes.end(), zeros.notes.begin(), zeros.notes.end());
    report.seconds += zeros.seconds;

    // The tail's argument: 10^−46 lies below 2^−150, half the smallest subnormal float.
    MpfrOracle oracle;
    if (oracle.exp10ToDoubleThenFloat (-46.0f) != 0.0f || oracle.exp10ToFloat (-46.0f) != 0.0f)
    {
        ++report.wrong;
        report.notes.push_back ("10^-46 does not round to zero");
    }
    report.domain = "every float e from -46 up to the largest negative float; below -46 down to -inf: zero";
    return report;
}
