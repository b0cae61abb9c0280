#include "SoundFileReader.h"
#include "HeaderFrameCount.h"
#include "OutputFormat.h"
#include "UnfinishedWaveFile.h"

std::unique_ptr<SoundFileReader> SoundFileReader::open (const juce::File& file, juce::String& error)
{
    SF_INFO info {};
    SndfilePointer handle (sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info));

    if (handle == nullptr)
    {
        error = file.getFullPathName() + " is not an audio file this tool can read ("
            + juce::String (sf_strerror (nullptr)).trimCharactersAtEnd (".") + ")";
        return nullptr;
    }

    // A recorder that never finished the header leaves sizes of 0, and libsndfile then sees no
    // audio; read with the sizes of what is there, the file gives its audio after all.
    std::unique_ptr<UnfinishedWaveFile> unfinished;

    if (info.frames == 0 && (unfinished = UnfinishedWaveFile::open (file)) != nullptr)
    {
        SF_INFO completedInfo {};
        SndfilePointer completed (unfinished->openForReading (completedInfo));

        if (completed != nullptr && completedInfo.frames > 0)
        {
            handle = std::move (completed);
            info = completedInfo;
        }
        else
        {
            completed.reset();
            unfinished.reset();
        }
    }

    // libsndfile reads integer files as floats scaled to -1 ... 1; float files come through
    // as stored, louder than full scale included.
    auto framesPromised = info.frames;

    if (const auto headerFrames = HeaderFrameCount::read (file))
        framesPromised = std::max<juce::int64> (framesPromised, *headerFrames);

    auto metadata = SoundFileMetadata::readFrom (handle.get());
    return std::unique_ptr<SoundFileReader> (
        new SoundFileReader (std::move (unfinished), std::move (handle), info, framesPromised, std::move (metadata)));
}

SoundFileReader::SoundFileReader (std::unique_ptr<UnfinishedWaveFile> u, SndfilePointer h, const SF_INFO& i,
                                  juce::int64 promised, SoundFileMetadata m)
    : unfinishedWave (std::move (u)), handle (std::move (h)), info (i), framesPromised (promised), metadata (std::move (m))
{
}

SoundFileReader::~SoundFileReader() = default;

bool SoundFileReader::isFinerThanFloat() const noexcept
{
    switch (info.format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_ALAC_32: return true;
        default: return false;
    }
}

juce::String SoundFileReader::getFormatDescription() const
{
    return OutputFormat::describe (info.format);
}

int SoundFileReader::read (juce::AudioBuffer<float>& destination, int numFrames)
{
    const int numChannels = info.channels;
    const int wanted = std::min (numFrames, destination.getNumSamples());

    if (ended || wanted <= 0 || destination.getNumChannels() < numChannels)
        return 0;

    interleaved.resize (static_cast<size_t> (wanted) * static_cast<size_t> (numChannels));
    int total = 0;

    // A decoder may hand over fewer frames than asked before the end; only a read that
    // brings nothing ends the file.
    while (total < wanted)
    {
        const auto got = static_cast<int> (sf_readf_float (handle.get(), interleaved.data() + static_cast<size_t> (total * numChannels),
                                                           wanted - total));

        if (got <= 0)
        {
            ended = true;
            break;
        }

        total += got;
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = destination.getWritePointer (channel);

        for (int i = 0; i < total; ++i)
            samples[i] = interleaved[static_cast<size_t> (i * numChannels + channel)];
    }

    return total;
}
