#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Walks the arguments the noise-reduction unit gives each of ExactMath's functions and
// checks every result: first against LongDoubleExp's estimate and error bound, and where
// that interval holds a rounding boundary, against MPFR.
class DomainWalk
{
public:
    struct Options
    {
        unsigned threads = 2;
        // Every argument, or every 97th plus dense windows at the domain's edges and
        // boundaries (start, subnormal results, results rounding to zero, end).
        bool sample = false;
    };

    struct Report
    {
        std::string name;
        std::string domain;
        uint64_t arguments = 0;             // distinct arguments checked
        uint64_t askedMpfr = 0;             // the extended-precision check could not decide
        uint64_t secondStage = 0;           // ExactMath's quick stage did not settle it ...
        uint64_t accurateStage = 0;         // ... nor did its second stage (float results)
        uint64_t unsettled = 0;             // ... and even that one could not settle
        uint64_t wrong = 0;                 // ExactMath differs from MPFR
        uint64_t libraryDiffers = 0;        // the C library's result differs from ExactMath's
        uint64_t doubleRoundingDiffers = 0; // 10^e straight to float differs from via double
        uint64_t zeroTail = 0;              // arguments checked by the underflow argument alone
        double seconds = 0.0;
        std::vector<std::string> notes; // wrong results and double-rounding cases, in full
    };

    static Report exp (const Options& options);
    static Report expf (const Options& options);
    static Report exp10 (const Options& options);

    DomainWalk() = delete;
};
