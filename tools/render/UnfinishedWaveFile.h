#pragma once

#include <juce_core/juce_core.h>

#include <sndfile.h>

#include <vector>

/** A WAV file whose header was written before its audio and never finished, as a recorder that
    crashed or lost its power leaves it: the RIFF and data sizes still say 0 while the audio
    follows. libsndfile takes such a header at its word and finds no audio; read through this
    class, the header gives the sizes of the bytes that are there. */
class UnfinishedWaveFile
{
public:
    /** The file, when it is such a WAV (RIFF, or RF64 with its 64-bit sizes at 0) with bytes after
        its data chunk's header; nothing for any other file. A finished file that holds an empty
        data chunk is no such file: its RIFF size covers the chunks that follow. */
    static std::unique_ptr<UnfinishedWaveFile> open (const juce::File& file);

    /** Opens the file through libsndfile with the sizes filled in; nothing when libsndfile refuses
        it. This object must outlive the handle. */
    SNDFILE* openForReading (SF_INFO& info);

private:
    /** Bytes read in place of the file's own at an offset. */
    struct Patch
    {
        juce::int64 offset;
        std::vector<char> bytes;
    };

    UnfinishedWaveFile (std::unique_ptr<juce::FileInputStream> stream, std::vector<Patch> patches);

    static sf_count_t getLength (void* self);
    static sf_count_t seek (sf_count_t offset, int whence, void* self);
    static sf_count_t read (void* destination, sf_count_t count, void* self);
    static sf_count_t write (const void* source, sf_count_t count, void* self);
    static sf_count_t tell (void* self);

    std::unique_ptr<juce::FileInputStream> stream;
    std::vector<Patch> patches;
    SF_VIRTUAL_IO io {};
};
