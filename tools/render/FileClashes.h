#pragma once

#include "RenderJob.h"

#include <vector>

/** What would make a set of renders destroy a file the user keeps, found before anything is
    written: an output or the picture that is an input or another output under another name (a
    symbolic or hard link, a linked folder), or that would replace a folder or a read-only file. */
namespace FileClashes
{
    /** The first such problem among the jobs, in words for the user; empty when there is none.
        Inputs may repeat: reading a file twice harms nothing. */
    juce::String find (const std::vector<RenderJob::Options>& jobs);

    /** Why a file may not be put at the target, or empty when it may: a folder stands there, or
        a file that is read-only. what names the target in the message ("the picture"). */
    juce::String whyNotReplaceable (const juce::File& target, const juce::String& what);
}
