#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

/** Where a WAV or AIFF file's sample frames begin, read from its chunk headers.

    A recorder that crashed leaves a header promising more frames than the file holds, and the
    framework's readers then fill the missing ones with silence; knowing where the frames begin
    tells how many are really there.
*/
namespace SampleDataExtent
{
    /** The byte offset of the first sample frame, or nothing for a file of another kind or
        without a sample chunk. */
    std::optional<juce::int64> findFirstFrameOffset (juce::InputStream& file);

    /** How many whole frames the file holds from that offset on, never more than the header
        promises; the promised number when the layout is not one this reads. */
    juce::int64 countFramesPresent (const juce::File& file, const juce::AudioFormatReader& reader);
}
