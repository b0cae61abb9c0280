#include "SampleDataExtent.h"

namespace SampleDataExtent
{
    namespace
    {
        bool readTag (juce::InputStream& in, char (&tag)[5])
        {
            tag[4] = 0;
            return in.read (tag, 4) == 4;
        }

        bool is (const char (&tag)[5], const char* name) { return std::memcmp (tag, name, 4) == 0; }

        /** Steps through the chunks after a form header until the named one; its size field's
            byte order differs between the two families. */
        std::optional<juce::int64> findChunkBody (juce::InputStream& in, const char* name, bool bigEndian)
        {
            char tag[5];

            while (readTag (in, tag))
            {
                const auto size = static_cast<juce::uint32> (bigEndian ? in.readIntBigEndian() : in.readInt());

                if (in.isExhausted() && ! is (tag, name))
                    return std::nullopt;

                if (is (tag, name))
                    return in.getPosition();

                // Chunks are padded to an even length.
                if (! in.setPosition (in.getPosition() + size + (size & 1u)))
                    return std::nullopt;
            }

            return std::nullopt;
        }
    }

    std::optional<juce::int64> findFirstFrameOffset (juce::InputStream& in)
    {
        char form[5];
        char kind[5];

        if (! in.setPosition (0) || ! readTag (in, form))
            return std::nullopt;

        in.readInt(); // the form's size, which a crashed writer may have left wrong anyway

        if (! readTag (in, kind))
            return std::nullopt;

        if ((is (form, "RIFF") || is (form, "RF64")) && is (kind, "WAVE"))
            return findChunkBody (in, "data", false);

        if (is (form, "FORM") && (is (kind, "AIFF") || is (kind, "AIFC")))
        {
            // The sound chunk starts with an offset to the first frame and a block size.
            if (const auto body = findChunkBody (in, "SSND", true))
            {
                const auto offset = static_cast<juce::uint32> (in.readIntBigEndian());
                return *body + 8 + offset;
            }
        }

        return std::nullopt;
    }

    juce::int64 countFramesPresent (const juce::File& file, const juce::AudioFormatReader& reader)
    {
        const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * reader.bitsPerSample / 8;
        const auto stream = file.createInputStream();

        if (stream == nullptr || bytesPerFrame <= 0)
            return reader.lengthInSamples;

        const auto firstFrame = findFirstFrameOffset (*stream);

        if (! firstFrame.has_value())
            return reader.lengthInSamples;

        const auto bytesPresent = std::max<juce::int64> (0, stream->getTotalLength() - *firstFrame);
        return std::min (reader.lengthInSamples, bytesPresent / bytesPerFrame);
    }
}
