#pragma once

#include <string>
#include <vector>

// Checks every constant of ExactMathTables.h against MPFR: each must be its exact value
// rounded to nearest at the width the header states, and each underflow bound must be the
// largest argument whose result rounds to zero.
class TableCheck
{
public:
    struct Result
    {
        std::vector<std::string> mismatches; // the constants that are off, described
        int checked;
    };

    static Result run();

    TableCheck() = delete;
};
