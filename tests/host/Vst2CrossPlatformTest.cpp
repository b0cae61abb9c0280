// The Windows library's audio against the Linux build's, bit for bit. The Linux build rendered
// every reference case through its own VST2 library while this build was made, and wrote input
// and output to a file; here the same input goes through this library, driven by the same host
// code, and every output sample must have the same bits.

#include "ReferenceRenders.h"
#include "Vst2Library.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace
{
    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    /** Distance in representable floats, for two finite values of the same sign. */
    std::int64_t floatsApart (float a, float b)
    {
        return std::llabs (static_cast<std::int64_t> (bitsOf (a)) - static_cast<std::int64_t> (bitsOf (b)));
    }

    std::string describe (float value)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.9g (0x%08" PRIx32 ")", static_cast<double> (value), bitsOf (value));
        return text;
    }

    /** Every differing sample of one channel, summarised: how many, where the first is, how far. */
    std::string differences (const std::vector<float>& windows, const std::vector<float>& linux)
    {
        std::int64_t count = 0, first = -1, largest = 0;

        for (size_t i = 0; i < windows.size(); ++i)
        {
            if (bitsOf (windows[i]) != bitsOf (linux[i]))
            {
                if (count++ == 0)
                    first = static_cast<std::int64_t> (i);

                largest = std::max (largest, floatsApart (windows[i], linux[i]));
            }
        }

        if (count == 0)
            return {};

        const auto at = static_cast<size_t> (first);
        std::ostringstream text;
        text << count << " of " << windows.size() << " samples differ; the first is sample " << first
             << ": Windows " << describe (windows[at]) << ", Linux " << describe (linux[at])
             << "; the largest difference is " << largest << " floats apart";
        return text.str();
    }
}

TEST (Vst2CrossPlatform, OutputIsBitIdenticalToTheLinuxBuild)
{
    const auto& library = Vst2Library::builtPlugin();
    ASSERT_TRUE (library.isLoaded()) << library.getLoadError();

    const auto cases = ReferenceRenders::read (STILLWAVE_LINUX_RENDERS);
    ASSERT_FALSE (cases.empty()) << "No reference renders in " << STILLWAVE_LINUX_RENDERS;

    for (const auto& renderCase : cases)
    {
        SCOPED_TRACE (renderCase.name);
        const auto output = ReferenceRenders::render (library, renderCase);
        ASSERT_EQ (output.size(), renderCase.output.size());

        // The case exercised the noise reduction, or identical output would prove little.
        EXPECT_NE (renderCase.output, renderCase.input);

        for (size_t channel = 0; channel < output.size(); ++channel)
        {
            ASSERT_EQ (output[channel].size(), renderCase.output[channel].size());
            const auto report = differences (output[channel], renderCase.output[channel]);
            EXPECT_TRUE (report.empty()) << "channel " << channel << ": " << report;
        }
    }
}
