#include "SoundFileMetadata.h"

#include <algorithm>
#include <cstddef>

namespace
{
    // Every string libsndfile knows but the software that wrote the file: the output is written
    // by this one.
    const int carriedStrings[] = {
        SF_STR_TITLE,
        SF_STR_COPYRIGHT,
        SF_STR_ARTIST,
        SF_STR_COMMENT,
        SF_STR_DATE,
        SF_STR_ALBUM,
        SF_STR_LICENSE,
        SF_STR_TRACKNUMBER,
        SF_STR_GENRE,
    };

    // A broadcast WAV's coding history is free text of any length; this keeps any real one whole.
    using BroadcastInfo = SF_BROADCAST_INFO_VAR (16384);
}

SoundFileMetadata SoundFileMetadata::readFrom (SNDFILE* file)
{
    SoundFileMetadata metadata;

    for (const auto type : carriedStrings)
        if (const auto* text = sf_get_string (file, type); text != nullptr && *text != 0)
            metadata.strings.emplace_back (type, text);

    uint32_t cueCount = 0;

    if (sf_command (file, SFC_GET_CUE_COUNT, &cueCount, sizeof (cueCount)) == SF_TRUE && cueCount > 0)
    {
        metadata.cues.resize (offsetof (SF_CUES, cue_points) + cueCount * sizeof (SF_CUE_POINT));

        if (sf_command (file, SFC_GET_CUE, metadata.cues.data(), static_cast<int> (metadata.cues.size())) != SF_TRUE)
            metadata.cues.clear();
    }

    BroadcastInfo broadcast {};

    // Handed on at the length its coding history takes: libsndfile refuses a longer one.
    if (sf_command (file, SFC_GET_BROADCAST_INFO, &broadcast, sizeof (broadcast)) == SF_TRUE)
    {
        const auto length = std::max (sizeof (SF_BROADCAST_INFO),
                                      offsetof (BroadcastInfo, coding_history) + std::min<size_t> (broadcast.coding_history_size, sizeof (broadcast.coding_history)));
        const auto* bytes = reinterpret_cast<const char*> (&broadcast);
        metadata.broadcast.assign (bytes, bytes + length);
    }

    return metadata;
}

void SoundFileMetadata::writeTo (SNDFILE* file) const
{
    // Each refusal only means the format has no place for it.
    for (const auto& [type, text] : strings)
        sf_set_string (file, type, text.c_str());

    if (! cues.empty())
        sf_command (file, SFC_SET_CUE, const_cast<char*> (cues.data()), static_cast<int> (cues.size()));

    if (! broadcast.empty())
        sf_command (file, SFC_SET_BROADCAST_INFO, const_cast<char*> (broadcast.data()), static_cast<int> (broadcast.size()));
}
