/*
 * Creates a libsndfile output file for one format, rate and channel count, then takes planar float
 * buffers, interleaves them into a reused scratch vector and appends them, counting samples beyond
 * full scale when the format stores integers. create picks the libsndfile format code, opens the
 * file, turns clipping on and the PEAK chunk off, and hands the handle to the private constructor,
 * which reads the encoding to set storesIntegers. Metadata goes in through writeMetadata and audio
 * through write, and close syncs and closes. After close the handle is null, so later writes and
 * closes return false and metadata is ignored.
 */
#include "SoundFileWriter.h"

std::unique_ptr<SoundFileWriter> SoundFileWriter::create (const juce::File& file, const OutputFormat& format,
                                                          int sampleRate, int numChannels, juce::String& error)
{
    // An empty result means this format cannot hold this rate and channel count, so nothing is
    // opened.
    const auto sndfileFormat = format.chooseSndfileFormat (sampleRate, numChannels);

    if (! sndfileFormat.has_value())
    {
        // A count of 1 reads "1 channel" and any other count takes the plural, followed by the
        // rate in Hz.
        error = "the " + format.getName() + " format cannot hold " + juce::String (numChannels)
            + (numChannels == 1 ? " channel" : " channels") + " at " + juce::String (sampleRate) + " Hz";
        return nullptr;
    }

    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = numChannels;
    info.format = *sndfileFormat;

    SndfilePointer handle (sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info));

    if (handle == nullptr)
    {
        // A null handle makes sf_strerror report why the last open failed; its final period is
        // trimmed because the text sits inside parentheses.
        error = "cannot write " + file.getFullPathName() + " (" + juce::String (sf_strerror (nullptr)).trimCharactersAtEnd (".") + ")";
        return nullptr;
    }

    // libsndfile would otherwise wrap a sample beyond full scale round to the opposite sign
    // when it converts to integers (the effect switched off passes a float input's overs).
    sf_command (handle.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    // A float file's PEAK chunk holds the time it was written: without it the same render makes
    // the same bytes every time.
    sf_command (handle.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);

    return std::unique_ptr<SoundFileWriter> (new SoundFileWriter (std::move (handle), *sndfileFormat, numChannels));
}

SoundFileWriter::SoundFileWriter (SndfilePointer h, int format, int channels)
    : handle (std::move (h)), sndfileFormat (format), numChannels (channels)
{
    // SF_FORMAT_SUBMASK keeps only the encoding and drops the container, so only the five PCM
    // integer encodings count as integer storage; float, double and any other encoding leave
    // storesIntegers false and no clipping is counted.
    switch (sndfileFormat & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32: storesIntegers = true; break;
        default: break;
    }
}

void SoundFileWriter::writeMetadata (const SoundFileMetadata& metadata)
{
    if (handle != nullptr)
        metadata.writeTo (handle.get());
}

juce::String SoundFileWriter::getFormatDescription() const
{
    return OutputFormat::describe (sndfileFormat);
}

bool SoundFileWriter::write (const juce::AudioBuffer<float>& source, int numFrames)
{
    // Source channels beyond numChannels are ignored, and numFrames may be less than the buffer's
    // length.
    if (handle == nullptr || numFrames < 0 || numFrames > source.getNumSamples() || source.getNumChannels() < numChannels)
        return false;

    // Resizing keeps the vector's capacity, so repeated writes of the same size allocate only
    // once.
    interleaved.resize (static_cast<size_t> (numFrames) * static_cast<size_t> (numChannels));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = source.getReadPointer (channel);

        for (int i = 0; i < numFrames; ++i)
            interleaved[static_cast<size_t> (i * numChannels + channel)] = samples[i];

        if (storesIntegers)
            clippedSamples += std::count_if (samples, samples + numFrames, [] (float sample) { return std::abs (sample) > 1.0f; });
    }

    // sf_writef_float counts frames, not samples, so a short write returns fewer than numFrames.
    return sf_writef_float (handle.get(), interleaved.data(), numFrames) == numFrames;
}

bool SoundFileWriter::close()
{
    if (handle == nullptr)
        return false;

    sf_write_sync (handle.get());
    // The handle's error state is read before sf_close, because the handle is gone afterwards;
    // releasing it keeps the owning pointer from closing it a second time.
    const auto failedBefore = sf_error (handle.get()) != SF_ERR_NO_ERROR;
    return sf_close (handle.release()) == 0 && ! failedBefore;
}
