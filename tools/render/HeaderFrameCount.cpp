#include "HeaderFrameCount.h"

namespace HeaderFrameCount
{
    namespace
    {
        struct Tag
        {
            char text[4] {};

            bool is (const char* name) const noexcept { return std::memcmp (text, name, 4) == 0; }
        };

        bool readTag (juce::InputStream& in, Tag& tag) { return in.read (tag.text, 4) == 4; }

        // The size field that RF64 leaves for its 64-bit chunk to give, and that writers of
        // streams of unknown length leave in a plain WAV header.
        constexpr juce::uint32 sizeGivenElsewhere = 0xffffffffu;

        std::optional<juce::int64> readWave (juce::InputStream& in)
        {
            juce::int64 blockAlign = 0;
            std::optional<juce::int64> dataSize64;
            Tag tag;

            while (readTag (in, tag))
            {
                const auto size = static_cast<juce::uint32> (in.readInt());
                const auto body = in.getPosition();

                if (in.isExhausted())
                    return std::nullopt;

                if (tag.is ("ds64"))
                {
                    in.readInt64(); // the form's size
                    dataSize64 = in.readInt64();
                }
                else if (tag.is ("fmt "))
                {
                    in.skipNextBytes (12); // format tag, channels, sample rate, bytes per second
                    blockAlign = static_cast<juce::uint16> (in.readShort());
                }
                else if (tag.is ("data"))
                {
                    const auto dataSize = size == sizeGivenElsewhere ? dataSize64.value_or (0)
                                                                     : static_cast<juce::int64> (size);

                    // A size of zero is a header written before the data and never finished:
                    // it promises nothing.
                    if (blockAlign <= 0 || dataSize <= 0)
                        return std::nullopt;

                    return dataSize / blockAlign;
                }

                // Chunks are padded to an even length.
                if (! in.setPosition (body + size + (size & 1u)))
                    return std::nullopt;
            }

            return std::nullopt;
        }

        std::optional<juce::int64> readAiff (juce::InputStream& in)
        {
            Tag tag;

            while (readTag (in, tag))
            {
                const auto size = static_cast<juce::uint32> (in.readIntBigEndian());
                const auto body = in.getPosition();

                if (in.isExhausted())
                    return std::nullopt;

                if (tag.is ("COMM"))
                {
                    in.readShortBigEndian(); // channels
                    return static_cast<juce::int64> (static_cast<juce::uint32> (in.readIntBigEndian()));
                }

                if (! in.setPosition (body + size + (size & 1u)))
                    return std::nullopt;
            }

            return std::nullopt;
        }
    }

    std::optional<juce::int64> read (juce::InputStream& in)
    {
        Tag form, kind;

        if (! in.setPosition (0) || ! readTag (in, form))
            return std::nullopt;

        in.readInt(); // the form's size, which a crashed writer may have left wrong anyway

        if (! readTag (in, kind))
            return std::nullopt;

        if ((form.is ("RIFF") || form.is ("RF64")) && kind.is ("WAVE"))
            return readWave (in);

        if (form.is ("FORM") && (kind.is ("AIFF") || kind.is ("AIFC")))
            return readAiff (in);

        return std::nullopt;
    }

    std::optional<juce::int64> read (const juce::File& file)
    {
        const auto stream = file.createInputStream();
        return stream != nullptr ? read (*stream) : std::nullopt;
    }
}
