// Proves ExactMath correctly rounded on every argument the noise-reduction unit can give
// it, against MPFR. See README.md ("Exact math") and scripts/check-exact-math.sh.
//
//   mathwalk [--sample] [--threads N] [tables] [exp] [expf] [exp10] [lanes]
//
// With no function named, checks the tables and walks all three, then the lane versions
// against the scalar functions (where the CPU has the lanes). --sample walks every
// 97th argument plus dense windows at the domains' edges (a few seconds). The exit status
// is 0 only when every result and every constant is right.

#include "DomainWalk.h"
#include "LaneWalk.h"
#include "TableCheck.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mpfr.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The counts are split two ways: by how the walk settled each argument (the extended-precision
// bound or MPFR) and by which ExactMath stage settled it. The quick-stage count is not stored but
// derived: arguments less the second, accurate and unsettled counts, so 1000 arguments with 30, 5
// and 0 give 965.
void print (const DomainWalk::Report& report)
{
    std::printf ("%s: %s\n", report.name.c_str(), report.domain.c_str());
    // Arguments the bound settled are those not handed to MPFR: arguments − askedMpfr.
    std::printf ("  %" PRIu64 " arguments in %.1f s: %" PRIu64 " settled by the extended-precision bound, %" PRIu64
                 " asked of MPFR\n",
                 report.arguments, report.seconds, report.arguments - report.askedMpfr, report.askedMpfr);
    std::printf ("  ExactMath's stages: %" PRIu64 " settled by the quick one, %" PRIu64 " by the second, %" PRIu64
                 " by the accurate one, %" PRIu64 " unsettled\n",
                 report.arguments - report.secondStage - report.accurateStage - report.unsettled,
                 report.secondStage, report.accurateStage, report.unsettled);
    if (report.zeroTail != 0)
        std::printf ("  below the proved range, zero confirmed for %" PRIu64 " more arguments\n", report.zeroTail);
    std::printf ("  the C library's result differs from the correctly rounded one: %" PRIu64 " arguments\n",
                 report.libraryDiffers);
    // Only the report named exp10AsFloat carries a meaningful doubleRoundingDiffers count, so only
    // it prints one.
    if (report.name == "exp10AsFloat")
        std::printf ("  10^e rounded straight to float would differ from the double's rounding: %" PRIu64 "\n",
                     report.doubleRoundingDiffers);
    for (const auto& line : report.notes)
        std::printf ("  %s\n", line.c_str());
    // PROVED is printed only when the wrong count is zero.
    std::printf ("  %s: %" PRIu64 " wrong\n", report.wrong == 0 ? "PROVED" : "FAILED", report.wrong);
    // Flushed so each report shows as it finishes, even when stdout is a pipe and a full walk
    // takes long.
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    DomainWalk::Options options;
    // hardware_concurrency may return 0, so at least one thread is used.
    options.threads = std::max (1u, std::thread::hardware_concurrency());
    std::vector<std::string> parts;

    for (int i = 1; i < argc; ++i)
    {
        // Parts may be named more than once; each occurrence runs again.
        const std::string argument = argv[i];
        if (argument == "--sample")
            options.sample = true;
        else if (argument == "--threads" && i + 1 < argc)
            options.threads = static_cast<unsigned> (std::max (1, std::atoi (argv[++i])));
        else if (argument == "tables" || argument == "exp" || argument == "expf" || argument == "exp10"
                 || argument == "lanes")
            parts.push_back (argument);
        else
        {
            // Status 2 for bad usage, apart from 1 for a wrong result.
            std::fprintf (stderr, "usage: %s [--sample] [--threads N] [tables] [exp] [expf] [exp10] [lanes]\n", argv[0]);
            return 2;
        }
    }
    // With no part named, tables run first, then the three walks, then the lanes.
    if (parts.empty())
        parts = { "tables", "exp", "expf", "exp10", "lanes" };

    std::printf ("%s walk on %u threads\n", options.sample ? "Sampled" : "Full", options.threads);
    bool allRight = true;
    for (const auto& part : parts)
    {
        if (part == "tables")
        {
            const auto result = TableCheck::run();
            std::printf ("tables: %d constants checked against MPFR, %zu wrong\n", result.checked, result.mismatches.size());
            for (const auto& line : result.mismatches)
                std::printf ("  %s\n", line.c_str());
            allRight = allRight && result.mismatches.empty();
            continue;
        }

        if (part == "lanes")
        {
            if (! LaneWalk::isAvailable())
            {
                std::printf ("lanes: this build or CPU has no AVX2 lanes; nothing to walk\n");
                continue;
            }
            // The braced list builds both reports before the loop starts, so both lane walks
            // finish before either is printed.
            for (const auto& report : { LaneWalk::gains (options), LaneWalk::fallingFactors (options) })
            {
                std::printf ("%s: %s\n  %" PRIu64 " arguments in %.1f s\n", report.name.c_str(), report.domain.c_str(),
                             report.arguments, report.seconds);
                for (const auto& line : report.notes)
                    std::printf ("  %s\n", line.c_str());
                std::printf ("  %s: %" PRIu64 " differ\n", report.wrong == 0 ? "SAME BITS" : "FAILED", report.wrong);
                allRight = allRight && report.wrong == 0;
            }
            continue;
        }

        // The parser lets only five names through and tables and lanes continue above, so any part
        // reaching here other than exp or expf is exp10.
        DomainWalk::Report (*walk) (const DomainWalk::Options&) = DomainWalk::exp10;

        if (part == "exp")
            walk = DomainWalk::exp;
        else if (part == "expf")
            walk = DomainWalk::expf;

        const DomainWalk::Report report = walk (options);
        print (report);
        allRight = allRight && report.wrong == 0;
    }
    // Frees MPFR's cached constants (such as the log 2 used by the table check) held for this
    // thread before exit.
    mpfr_free_cache();
    // 1 when any constant or result was wrong.
    return allRight ? 0 : 1;
}
