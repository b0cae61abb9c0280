#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** How many frames a WAV (RIFF or RF64) or AIFF header promises.

    A recorder that crashed leaves a header promising more frames than the file holds. libsndfile
    then quietly reads what is there, correcting its count to the data present; the header's own
    number is what tells a file cut short from a short file.
*/
namespace HeaderFrameCount
{
    /** The promised number of frames, or nothing for a file of another kind, or whose header
        does not say. */
    std::optional<juce::int64> read (juce::InputStream& file);

    std::optional<juce::int64> read (const juce::File& file);
}
