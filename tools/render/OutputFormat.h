#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** A kind of sound file the renderer writes, named as a file extension is ("wav", "flac",
    "aiff", "ogg", "opus", "mp3", ...), with the sample type it is written in.

    Each container gets the finest sample type it takes: 32-bit float where it can hold float
    (WAV, AIFF, CAF, ...), 24-bit otherwise (FLAC), or its codec (Ogg Vorbis, Opus, MP3).
*/
class OutputFormat
{
public:
    /** The format for a name as --format takes it, or an extension with or without its dot;
        nothing for a name libsndfile cannot write. */
    static std::optional<OutputFormat> forName (const juce::String& name);

    /** The format the file's extension names, if any. */
    static std::optional<OutputFormat> forFile (const juce::File& file);

    /** Every name forName knows, for the help text. */
    static juce::StringArray getNames();

    /** The short name, also the extension an output of this format gets, without a dot. */
    const juce::String& getName() const noexcept { return name; }

    /** The libsndfile format word for a file of this rate and channel count, or nothing when
        the format cannot hold it (Opus takes only some rates, for one). */
    std::optional<int> chooseSndfileFormat (int sampleRate, int numChannels) const;

    /** "32-bit float WAV", "24-bit FLAC", "Ogg Vorbis": what a chosen format word means. */
    static juce::String describe (int sndfileFormat);

private:
    OutputFormat (juce::String name, int container, int codec);

    juce::String name;
    int container = 0;
    int codec = 0; // 0: the finest sample type the container takes
};
