/*
 * Recognises a RIFF or RF64 WAV whose size fields were never filled in and presents it to
 * libsndfile with those fields corrected, leaving the file on disk unchanged. open walks the
 * chunks, checks the header and builds Patch records, which are little-endian replacement bytes at
 * fixed offsets worked out from the file's real length. The constructor points an SF_VIRTUAL_IO at
 * static callbacks, and libsndfile calls them with this object as user data. Seeks, tells and the
 * length go straight to the stream, each read overlays the patch bytes that fall inside the block
 * just read, and writes are refused.
 */
#include "UnfinishedWaveFile.h"

#include <cstring>

namespace
{
    // Reads four bytes and compares them; the stream advances even on a mismatch, so a caller that
    // wants to retry must seek back first.
    bool readTag (juce::InputStream& in, const char* expected)
    {
        char tag[4] {};
        return in.read (tag, 4) == 4 && std::memcmp (tag, expected, 4) == 0;
    }

    template <typename Integer>
    std::vector<char> littleEndian (Integer value)
    {
        std::vector<char> bytes (sizeof (Integer));

        for (auto& byte : bytes)
        {
            byte = static_cast<char> (value & 0xff);
            value >>= 8;
        }

        return bytes;
    }

    constexpr juce::uint32 sizeGivenElsewhere = 0xffffffffu;
}

std::unique_ptr<UnfinishedWaveFile> UnfinishedWaveFile::open (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
        return nullptr;

    const auto length = stream->getTotalLength();
    const bool rf64 = readTag (*stream, "RF64");

    // Without an RF64 tag the stream is rewound and the same four bytes must read RIFF.
    if (! rf64 && ! (stream->setPosition (0) && readTag (*stream, "RIFF")))
        return nullptr;

    const auto riffSize = static_cast<juce::uint32> (stream->readInt());

    if (! readTag (*stream, "WAVE"))
        return nullptr;

    juce::int64 ds64Body = -1, riffSize64 = 0, dataSize64 = 0;

    // The walk stops once fewer than 8 bytes remain for a chunk header, or returns as soon as it
    // reaches the data chunk.
    for (auto chunk = stream->getPosition(); chunk + 8 <= length;)
    {
        char tag[4] {};
        stream->setPosition (chunk);
        stream->read (tag, 4);
        const auto size = static_cast<juce::uint32> (stream->readInt());
        const auto body = chunk + 8;

        if (std::memcmp (tag, "ds64", 4) == 0)
        {
            ds64Body = body;
            // A ds64 body opens with the 64-bit RIFF size and then the 64-bit data size, which is
            // why the patches go at ds64Body and ds64Body + 8.
            riffSize64 = stream->readInt64();
            dataSize64 = stream->readInt64();
        }
        else if (std::memcmp (tag, "data", 4) == 0)
        {
            // Nothing after the header, or a header that was finished: the sizes stand.
            if (body >= length)
                return nullptr;

            std::vector<Patch> patches;

            if (rf64)
            {
                // Refused unless a ds64 chunk came before the data chunk, its data size is still
                // 0, its RIFF size does not reach past the data header, and the 32-bit data size
                // is 0 or the marker.
                if (ds64Body < 0 || dataSize64 != 0 || riffSize64 + 8 > body || (size != 0 && size != sizeGivenElsewhere))
                    return nullptr;

                // The RIFF size leaves out the tag and size field: with 1000 bytes and the data
                // chunk at 80 (body at 88), the RIFF size becomes 992 and the data size becomes
                // 912.
                patches.push_back ({ ds64Body, littleEndian<juce::int64> (length - 8) });
                patches.push_back ({ ds64Body + 8, littleEndian<juce::int64> (length - body) });
                // Setting the 32-bit data size to the marker tells libsndfile to take the size
                // from ds64.
                patches.push_back ({ chunk + 4, littleEndian<juce::uint32> (sizeGivenElsewhere) });
            }
            else
            {
                // A plain RIFF file qualifies only when its data size is 0 and its RIFF size does
                // not cover anything past the data header.
                if (size != 0 || static_cast<juce::int64> (riffSize) + 8 > body)
                    return nullptr;

                // Sizes are clamped one below the marker, so a file over 4 GiB reports the largest
                // size instead of wrapping round.
                const auto limit = static_cast<juce::int64> (sizeGivenElsewhere - 1);
                patches.push_back ({ 4, littleEndian (static_cast<juce::uint32> (std::min (length - 8, limit))) });
                patches.push_back ({ chunk + 4, littleEndian (static_cast<juce::uint32> (std::min (length - body, limit))) });
            }

            return std::unique_ptr<UnfinishedWaveFile> (new UnfinishedWaveFile (std::move (stream), std::move (patches)));
        }

        // Chunks are padded to an even length.
        chunk = body + size + (size & 1u);
    }

    // Reached when no data chunk fits in the file.
    return nullptr;
}

UnfinishedWaveFile::UnfinishedWaveFile (std::unique_ptr<juce::FileInputStream> s, std::vector<Patch> p)
    : stream (std::move (s)), patches (std::move (p))
{
    io.get_filelen = getLength;
    io.seek = seek;
    io.read = read;
    io.write = write;
    io.tell = tell;
}

SNDFILE* UnfinishedWaveFile::openForReading (SF_INFO& info)
{
    // Rewinding lets libsndfile start from the header; the object is passed as user data to every
    // callback.
    stream->setPosition (0);
    return sf_open_virtual (&io, SFM_READ, &info, this);
}

sf_count_t UnfinishedWaveFile::getLength (void* self)
{
    return static_cast<UnfinishedWaveFile*> (self)->stream->getTotalLength();
}

sf_count_t UnfinishedWaveFile::seek (sf_count_t offset, int whence, void* self)
{
    auto& in = *static_cast<UnfinishedWaveFile*> (self)->stream;
    // Any whence other than SEEK_CUR or SEEK_END counts from the start of the file.
    const auto base = whence == SEEK_CUR ? in.getPosition() : whence == SEEK_END ? in.getTotalLength()
                                                                                 : 0;
    in.setPosition (base + offset);
    return in.getPosition();
}

sf_count_t UnfinishedWaveFile::read (void* destination, sf_count_t count, void* self)
{
    auto& file = *static_cast<UnfinishedWaveFile*> (self);
    const auto start = file.stream->getPosition();
    auto* bytes = static_cast<char*> (destination);
    sf_count_t got = 0;

    // The stream reads at most an int's worth at a time.
    while (got < count)
    {
        // Each stream read asks for at most 1 << 30 bytes, and the loop ends early at the end of
        // the file or on a failed read.
        const auto wanted = static_cast<int> (std::min<sf_count_t> (count - got, 1 << 30));
        const auto n = file.stream->read (bytes + got, wanted);

        if (n <= 0)
            break;

        got += n;
    }

    for (const auto& patch : file.patches)
        for (size_t i = 0; i < patch.bytes.size(); ++i)
            if (const auto at = patch.offset + static_cast<juce::int64> (i) - start; at >= 0 && at < got)
                bytes[at] = patch.bytes[i];

    return got;
}

sf_count_t UnfinishedWaveFile::write (const void*, sf_count_t, void*)
{
    // Reporting zero bytes written refuses every write through this object.
    return 0;
}

sf_count_t UnfinishedWaveFile::tell (void* self)
{
    return static_cast<UnfinishedWaveFile*> (self)->stream->getPosition();
}
