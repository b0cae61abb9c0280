#pragma once

#include <sndfile.h>

#include <string>
#include <utility>
#include <vector>

/** What a sound file says besides its audio, as far as libsndfile reads and writes it: the
    strings (title, artist, comment, date, ...), the cue markers and a broadcast WAV's description
    (its time reference included). A render carries them from its input to its output wherever
    the output's format holds them.

    A sampler's instrument data (base note, loops) stays behind: libsndfile writes it into an AIFF
    as markers that take the place of the cues. */
class SoundFileMetadata
{
public:
    /** Everything an open file holds of it. */
    static SoundFileMetadata readFrom (SNDFILE* file);

    /** Puts it into a file being written, before the first frame is (some formats take it only
        then); what the format cannot hold is left out. */
    void writeTo (SNDFILE* file) const;

private:
    std::vector<std::pair<int, std::string>> strings;
    std::vector<char> cues;      // as libsndfile's SF_CUES takes them: the count, then each marker
    std::vector<char> broadcast; // an SF_BROADCAST_INFO with room for a long coding history
};
