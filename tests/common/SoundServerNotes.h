#pragma once

// What the sound libraries print on standard error when the machine has no sound server or card:
// the application then goes on with what it has (ALSA alone, or no device), so these lines are
// no fault of ours. Tests that read an application's standard error leave them out.

#include <algorithm>
#include <iterator>
#include <string_view>

namespace SoundServerNotes
{
    // libjack, looking for a server that does not run.
    inline constexpr std::string_view jackWithoutServerLines[] = {
        "Cannot connect to server socket err = No such file or directory",
        "Cannot connect to server request channel",
        "jack server is not running or cannot be started",
        "JackShmReadWritePtr::~JackShmReadWritePtr - Init not done for -1, skipping unlock",
    };

    inline bool isNoteWithoutSoundServer (std::string_view line)
    {
        // ALSA's library names itself at the start of each of its lines.
        if (line.rfind ("ALSA lib ", 0) == 0)
            return true;

        const auto found = std::find (std::begin (jackWithoutServerLines), std::end (jackWithoutServerLines), line);
        return found != std::end (jackWithoutServerLines);
    }
}
