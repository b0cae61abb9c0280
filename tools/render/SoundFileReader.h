#pragma once

#include "SndfileHandle.h"
#include "SoundFileMetadata.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class UnfinishedWaveFile;

/** Reads a sound file of any kind the installed libsndfile knows (WAV in all its variants, AIFF,
    FLAC, Ogg Vorbis and Opus, MP3, CAF, W64, ...) as 32-bit float frames. */
class SoundFileReader
{
public:
    /** Opens the file for reading; nothing, with the reason in error, when it cannot. */
    static std::unique_ptr<SoundFileReader> open (const juce::File& file, juce::String& error);

    ~SoundFileReader();

    double getSampleRate() const noexcept { return static_cast<double> (info.samplerate); }
    int getNumChannels() const noexcept { return info.channels; }

    /** The frames the file says it holds. A file cut short may hold fewer, and then reading
        ends early; for WAV and AIFF, whose size fields libsndfile corrects to the data present,
        this is the number the header gives. */
    juce::int64 getFramesPromised() const noexcept { return framesPromised; }

    /** "24-bit FLAC", "32-bit float WAV": what the file is, for messages. */
    juce::String getFormatDescription() const;

    /** Whether its samples are finer than 32-bit float holds (32-bit integer, 64-bit float),
        so that reading them as floats rounds away their last bits. */
    bool isFinerThanFloat() const noexcept;

    /** Whether the file is a WAV whose header was never finished (its sizes left at 0), read as
        far as its audio goes. */
    bool hadUnfinishedHeader() const noexcept { return unfinishedWave != nullptr; }

    /** Its title, artist, markers and the rest, for the output to carry. */
    const SoundFileMetadata& getMetadata() const noexcept { return metadata; }

    /** Reads the next frames into the buffer's channels from sample 0, at most numFrames and
        never more than the buffer holds. Answers how many were read: fewer than asked only where
        the file's audio ends, or stops being readable. */
    int read (juce::AudioBuffer<float>& destination, int numFrames);

private:
    SoundFileReader (std::unique_ptr<UnfinishedWaveFile> unfinishedWave, SndfilePointer handle, const SF_INFO& info,
                     juce::int64 framesPromised, SoundFileMetadata metadata);

    // Before the handle, which reads through it and so must close first.
    std::unique_ptr<UnfinishedWaveFile> unfinishedWave;
    SndfilePointer handle;
    SF_INFO info {};
    juce::int64 framesPromised = 0;
    SoundFileMetadata metadata;
    bool ended = false;
    std::vector<float> interleaved;
};
