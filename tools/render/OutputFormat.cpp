/*
 * Turns a format name or file extension into a libsndfile container, plus a codec where the name
 * implies one, and picks a sample encoding libsndfile accepts for a given rate and channel count.
 * Names are looked up first in a fixed table of common names, then in the container list
 * libsndfile reports at run time, so the table wins when both have a name. describe turns a
 * finished format word into a readable label built from the sample type and libsndfile's container
 * name.
 */
#include "OutputFormat.h"

#include <sndfile.h>

namespace
{
    struct NamedFormat
    {
        const char* name;
        // Major format bits of libsndfile.
        int container;
        // A codec of 0 leaves the choice to sampleTypesByPreference.
        int codec;
    };

    // The names people use for the common formats, some of which libsndfile lists under another
    // extension (its Ogg container is "oga") or not at all (Opus is a codec in Ogg).
    const NamedFormat commonFormats[] = {
        { "wav", SF_FORMAT_WAV, 0 },
        { "wave", SF_FORMAT_WAV, 0 },
        { "flac", SF_FORMAT_FLAC, 0 },
        { "aiff", SF_FORMAT_AIFF, 0 },
        { "aif", SF_FORMAT_AIFF, 0 },
        { "aifc", SF_FORMAT_AIFF, 0 },
        { "ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS },
        { "oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS },
        { "opus", SF_FORMAT_OGG, SF_FORMAT_OPUS },
        { "mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III },
    };

    // Finest first; a container takes the first one libsndfile accepts for it.
    const int sampleTypesByPreference[] = {
        SF_FORMAT_FLOAT,
        SF_FORMAT_PCM_24,
        SF_FORMAT_PCM_16,
        SF_FORMAT_VORBIS,
        SF_FORMAT_MPEG_LAYER_III,
        SF_FORMAT_PCM_S8,
        SF_FORMAT_PCM_U8,
    };

    /** libsndfile's own list of containers: name, extension and format word. Headerless raw
        files are left out (nothing would say their rate or layout); so are the other containers
        that claim ".wav", which means Microsoft's WAV here. */
    std::vector<NamedFormat> containersOfLibsndfile()
    {
        std::vector<NamedFormat> containers;
        int count = 0;
        // If the call fails, count stays 0 and the list is empty.
        sf_command (nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof (count));

        for (int i = 0; i < count; ++i)
        {
            SF_FORMAT_INFO info {};
            // The index of the major format asked for; libsndfile fills in the rest.
            info.format = i;

            if (sf_command (nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof (info)) != 0 || info.extension == nullptr)
                continue;

            // Only the container bits are kept, dropping any subtype bits.
            const auto container = info.format & SF_FORMAT_TYPEMASK;

            if (container == SF_FORMAT_RAW || (juce::String (info.extension) == "wav" && container != SF_FORMAT_WAV))
                continue;

            containers.push_back ({ info.extension, container, 0 });
        }

        return containers;
    }

    juce::String sampleTypeName (int sampleType)
    {
        switch (sampleType)
        {
            case SF_FORMAT_FLOAT: return "32-bit float";
            case SF_FORMAT_DOUBLE: return "64-bit float";
            case SF_FORMAT_PCM_32: return "32-bit";
            case SF_FORMAT_PCM_24: return "24-bit";
            case SF_FORMAT_PCM_16: return "16-bit";
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8: return "8-bit";
            default: break;
        }

        SF_FORMAT_INFO info {};
        info.format = sampleType;
        // Any other subtype is named by libsndfile when it can, otherwise "encoded".
        return sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) == 0 && info.name != nullptr
            ? juce::String (info.name)
            : juce::String ("encoded");
    }
}

OutputFormat::OutputFormat (juce::String n, int containerFormat, int codecFormat)
    : name (std::move (n)), container (containerFormat), codec (codecFormat)
{
}

std::optional<OutputFormat> OutputFormat::forName (const juce::String& text)
{
    // Case, surrounding blanks and leading dots are ignored, so " .FLAC" becomes "flac".
    const auto wanted = text.trim().trimCharactersAtStart (".").toLowerCase();

    if (wanted.isEmpty())
        return std::nullopt;

    for (const auto& format : commonFormats)
        if (wanted == format.name)
            return OutputFormat (format.name, format.container, format.codec);

    // libsndfile's list is queried again on each lookup that misses the table.
    for (const auto& format : containersOfLibsndfile())
        if (wanted == format.name)
            return OutputFormat (format.name, format.container, format.codec);

    return std::nullopt;
}

std::optional<OutputFormat> OutputFormat::forFile (const juce::File& file)
{
    // The extension comes with its dot (".wav"), which forName removes; a file with no extension
    // gives nothing.
    return forName (file.getFileExtension());
}

juce::StringArray OutputFormat::getNames()
{
    juce::StringArray names;

    // Common names come first in table order; names libsndfile also lists are not added twice.
    for (const auto& format : commonFormats)
        names.addIfNotAlreadyThere (format.name);

    for (const auto& format : containersOfLibsndfile())
        names.addIfNotAlreadyThere (format.name);

    return names;
}

std::optional<int> OutputFormat::chooseSndfileFormat (int sampleRate, int numChannels) const
{
    // A probe of container and sample type at this rate and channel count, which sf_format_check
    // accepts or rejects.
    const auto accepts = [&] (int sampleType) {
        SF_INFO info {};
        info.samplerate = sampleRate;
        info.channels = numChannels;
        info.format = container | sampleType;
        return sf_format_check (&info) != 0;
    };

    // A named codec is the only choice tried; if libsndfile rejects it for this rate or channel
    // count, the result is nothing.
    if (codec != 0)
        return accepts (codec) ? std::optional<int> (container | codec) : std::nullopt;

    // The first accepted type in preference order wins: a container that rejects float and 24-bit
    // gets 16-bit.
    for (const auto sampleType : sampleTypesByPreference)
        if (accepts (sampleType))
            return container | sampleType;

    return std::nullopt;
}

juce::String OutputFormat::describe (int sndfileFormat)
{
    // Codecs are named by themselves, without a sample width.
    switch (sndfileFormat & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_VORBIS: return "Ogg Vorbis";
        case SF_FORMAT_OPUS: return "Ogg Opus";
        case SF_FORMAT_MPEG_LAYER_III: return "MP3";
        default: break;
    }

    SF_FORMAT_INFO info {};
    info.format = sndfileFormat & SF_FORMAT_TYPEMASK;
    // libsndfile's name is cut at " (", so "WAV (Microsoft)" becomes "WAV".
    const auto containerName = sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) == 0 && info.name != nullptr
        ? juce::String (info.name).upToFirstOccurrenceOf (" (", false, false)
        : juce::String ("sound file");
    // For example, WAV with 24-bit PCM reads "24-bit WAV".
    return sampleTypeName (sndfileFormat & SF_FORMAT_SUBMASK) + " " + containerName;
}
