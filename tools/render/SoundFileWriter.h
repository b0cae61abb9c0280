#pragma once

#include "OutputFormat.h"
#include "SndfileHandle.h"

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

    /** Appends the buffer's first numFrames frames; answers whether all were written. */
    bool write (const juce::AudioBuffer<float>& source, int numFrames);

    /** Completes the file (headers, the encoder's last frames) and closes it; answers whether
        everything reached the file. */
    bool close();

private:
    SoundFileWriter (SndfilePointer handle, int sndfileFormat, int numChannels);

    SndfilePointer handle;
    int sndfileFormat = 0;
    int numChannels = 0;
    std::vector<float> interleaved;
};
