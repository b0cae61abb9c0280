#pragma once

#include "OutputFormat.h"
#include "SndfileHandle.h"
#include "SoundFileMetadata.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Writes 32-bit float frames into a new sound file through libsndfile. Samples beyond full scale
    are clipped where the format stores integers, instead of wrapping round. */
class SoundFileWriter
{
public:
    /** Creates the file (replacing one of that name); nothing, with the reason in error, when
        the format cannot hold this rate and channel count or the file cannot be written. */
    static std::unique_ptr<SoundFileWriter> create (const juce::File& file, const OutputFormat& format,
                                                    int sampleRate, int numChannels, juce::String& error);

    /** What is written, as "32-bit float WAV". */
    juce::String getFormatDescription() const;

    /** Whether the format stores integers, which end at full scale. */
    bool storesIntegerSamples() const noexcept { return storesIntegers; }

    /** Puts the input's title, markers and the rest into the file, as far as its format holds
        them; before the first write. */
    void writeMetadata (const SoundFileMetadata& metadata);

    /** Appends the buffer's first numFrames frames; answers whether all were written. */
    bool write (const juce::AudioBuffer<float>& source, int numFrames);

    /** How many of the samples written so far lay beyond full scale where the format stores
        integers, and so were clipped. */
    juce::int64 getClippedSamples() const noexcept { return clippedSamples; }

    /** Completes the file (headers, the encoder's last frames) and closes it; answers whether
        everything reached the file. */
    bool close();

private:
    SoundFileWriter (SndfilePointer handle, int sndfileFormat, int numChannels);

    SndfilePointer handle;
    int sndfileFormat = 0;
    int numChannels = 0;
    bool storesIntegers = false;
    juce::int64 clippedSamples = 0;
    std::vector<float> interleaved;
};
