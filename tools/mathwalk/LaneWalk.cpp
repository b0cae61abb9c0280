/*
 * Checks the AVX2 lane code bit for bit against the scalar functions. gains sweeps float exponent
 * bit patterns through GainLanesAvx2 and compares with GainLaw::gainFor. fallingFactors sweeps
 * envelope step counts through EnvelopeLanesAvx2 and compares with ExactMath::exp. Threads claim
 * fixed-size blocks from an atomic counter, so blocks finish in any order. All threads add into
 * one Tally, and its totals are copied into a DomainWalk::Report after every thread has joined.
 */
#include "LaneWalk.h"

#include "dsp/ExactMath.h"
#include "dsp/GainLaw.h"
#include "dsp/LanePath.h"
#if defined(STILLWAVE_DSP_AVX2)
 #include "dsp/EnvelopeLanesAvx2.h"
 #include "dsp/GainLanesAvx2.h"
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Every 32-bit pattern, so a full gain walk meets each float exponent once, NaNs and infinities
// included.
constexpr uint64_t patterns = uint64_t { 1 } << 32;
constexpr uint64_t chunk = uint64_t { 1 } << 16;
constexpr uint64_t sampleStride = 97;

float floatFromBits (uint32_t bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Inputs that take each branch of the gain's choice: powered, zero of either sign, NaN.
const std::array<float, 7> mixedInputs { 1.0f, 0.0f, -0.25f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                                         1.0e-30f, -std::numeric_limits<float>::infinity() };

// Shared by all threads of one walk: the counters are atomic and added to once per batch, and
// notes keeps at most 20 entries, appended under notesLock.
struct Tally
{
    std::atomic<uint64_t> arguments { 0 };
    std::atomic<uint64_t> wrong { 0 };
    std::mutex notesLock;
    std::vector<std::string> notes;
};

// Compares the lanes with the scalar function on one batch of exponents and inputs.
void compare (const std::vector<float>& exponents, const std::vector<float>& inputs, std::vector<float>& gains, Tally& tally)
{
#if defined(STILLWAVE_DSP_AVX2)
    // The lanes write exponents.size() gains, so gains must hold at least that many elements; each
    // thread's buffer is sized to one whole block.
    GainLanesAvx2::gains (inputs.data(), exponents.data(), gains.data(), exponents.size());
#endif
    uint64_t wrong = 0;
    for (std::size_t i = 0; i < exponents.size(); ++i)
    {
        const float expected = GainLaw::gainFor (inputs[i], exponents[i]);
        // Compared by bits, so a different NaN payload or a zero of the other sign counts as
        // wrong.
        if (bitsOf (gains[i]) == bitsOf (expected))
            continue;
        ++wrong;
        const std::lock_guard<std::mutex> lock (tally.notesLock);
        if (tally.notes.size() < 20)
        {
            char line[160];
            std::snprintf (line, sizeof line, "exponent 0x%08" PRIx32 ", input 0x%08" PRIx32 ": lanes 0x%08" PRIx32 ", scalar 0x%08" PRIx32,
                           bitsOf (exponents[i]), bitsOf (inputs[i]), bitsOf (gains[i]), bitsOf (expected));
            tally.notes.emplace_back (line);
        }
    }
    tally.arguments += exponents.size();
    tally.wrong += wrong;
}
} // namespace

bool LaneWalk::isAvailable()
{
#if defined(STILLWAVE_DSP_AVX2)
    // Needs both the AVX2 build and, at run time, a CPU with eight-wide lanes.
    return LanePath::isAvailable (LanePath::Width::eight);
#else
    return false;
#endif
}

DomainWalk::Report LaneWalk::gains (const DomainWalk::Options& options)
{
    DomainWalk::Report report;
    report.name = "gain lanes";
    report.domain = "GainLanesAvx2 against GainLaw::gainFor, every float exponent";
    const auto started = std::chrono::steady_clock::now();

    Tally tally;
    const uint64_t stride = options.sample ? sampleStride : 1;
    // Blocks rounded up: with stride 1, 2^32 / 2^16 = 65536 blocks; sampling gives 44,278,014
    // exponents (indexes 0 to 44,278,013) in 676 blocks, the last one partial.
    const uint64_t chunks = (patterns / stride + chunk - 1) / chunk;
    std::atomic<uint64_t> nextChunk { 0 };

    auto worker = [&] {
        std::vector<float> exponents, inputs, gains (chunk);
        for (uint64_t c = nextChunk++; c < chunks; c = nextChunk++)
        {
            exponents.clear();
            // The index * stride < patterns test ends the last partial block, and it keeps every
            // pattern below 2^32, so the cast to 32 bits loses nothing.
            for (uint64_t index = c * chunk; index < (c + 1) * chunk && index * stride < patterns; ++index)
                exponents.push_back (floatFromBits (static_cast<uint32_t> (index * stride)));

            // Every exponent with a powered input; every 97th also with the mixture.
            inputs.assign (exponents.size(), 1.0f);
            compare (exponents, inputs, gains, tally);
            // Sampling runs the mixed inputs on every block, a full walk on every 97th block only;
            // the seven inputs repeat along the block, so each exponent meets the input at its
            // position modulo 7.
            if (stride != 1 || c % sampleStride == 0)
            {
                for (std::size_t i = 0; i < inputs.size(); ++i)
                    inputs[i] = mixedInputs[i % mixedInputs.size()];
                compare (exponents, inputs, gains, tally);
            }
        }
    };

    std::vector<std::thread> threads;
    for (unsigned t = 0; t < options.threads; ++t)
        threads.emplace_back (worker);
    for (auto& thread : threads)
        thread.join();

    report.arguments = tally.arguments;
    report.wrong = tally.wrong;
    report.notes = tally.notes;
    report.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return report;
}

namespace
{
// The envelope's falling rate and the last step count, as EnvelopeFollower has them.
constexpr double fallingRate = 0.00000273100375;
// Step counts saturate here: the lanes are given this limit, and the scalar side clamps to it with
// std::min.
constexpr int32_t lastStep = 499999999;
constexpr std::size_t stepRun = 4096;

uint64_t bitsOf (double value)
{
    uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// Compares one run of factors from firstStep on with the scalar function; returns the count wrong.
uint64_t compareFactors (int32_t firstStep, std::size_t count, std::vector<double>& factors, Tally& tally)
{
#if defined(STILLWAVE_DSP_AVX2)
    EnvelopeLanesAvx2::fallingFactors (firstStep, lastStep, fallingRate, factors.data(), count);
#endif
    uint64_t wrong = 0;
    for (std::size_t j = 0; j < count; ++j)
    {
        const int32_t step = std::min (firstStep + static_cast<int32_t> (j), lastStep);
        const double expected = ExactMath::exp (-static_cast<double> (step) * fallingRate);
        if (bitsOf (factors[j]) == bitsOf (expected))
            continue;
        ++wrong;
        const std::lock_guard<std::mutex> lock (tally.notesLock);
        if (tally.notes.size() < 20)
            tally.notes.push_back ("step " + std::to_string (step) + ": lanes and scalar differ");
    }
    tally.arguments += count;
    tally.wrong += wrong;
    return wrong;
}
} // namespace

DomainWalk::Report LaneWalk::fallingFactors (const DomainWalk::Options& options)
{
    DomainWalk::Report report;
    report.name = "falling factor lanes";
    report.domain = "EnvelopeLanesAvx2 against ExactMath::exp, step counts 0 to 499,999,999";
    const auto started = std::chrono::steady_clock::now();

    Tally tally;
    // Rounded up to cover 0 to lastStep: (499,999,999 + 4096) / 4096 = 122,071 runs, the last
    // starting at 499,998,720 with 1,280 counts.
    const uint64_t runs = (static_cast<uint64_t> (lastStep) + stepRun) / stepRun;
    const uint64_t stride = options.sample ? sampleStride : 1;
    std::atomic<uint64_t> nextRun { 0 };

    auto worker = [&] {
        std::vector<double> factors (stepRun);
        // Claimed run r starts at r · stride · 4096, so sampling checks whole 4096-count runs
        // spaced 97 runs apart, not every 97th count.
        for (uint64_t r = nextRun++; r * stride < runs; r = nextRun++)
        {
            const auto firstStep = static_cast<int32_t> (r * stride * stepRun);
            compareFactors (firstStep, std::min<std::size_t> (stepRun, static_cast<std::size_t> (lastStep - firstStep) + 1),
                            factors, tally);
        }
    };

    std::vector<std::thread> threads;
    for (unsigned t = 0; t < options.threads; ++t)
        threads.emplace_back (worker);
    for (auto& thread : threads)
        thread.join();

    // Runs that start at odd offsets and run into the saturated count.
    std::vector<double> factors (stepRun);
    // Starts 0 to 69 counts before lastStep with 67 counts each, so most of these runs cross into
    // the clamped region and end on repeats of lastStep's factor.
    for (int32_t before = 0; before < 70; ++before)
        compareFactors (lastStep - before, 67, factors, tally);
    // Lengths first % 64 + 1 range from 1 to 64, so starts and lengths vary together; for example,
    // first 575 gives 64 counts and 576 gives 1.
    for (int32_t first = 512; first < 600; ++first)
        compareFactors (first, static_cast<std::size_t> (first % 64 + 1), factors, tally);

    report.arguments = tally.arguments;
    report.wrong = tally.wrong;
    report.notes = tally.notes;
    report.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    return report;
}
