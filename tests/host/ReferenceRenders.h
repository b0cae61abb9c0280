#pragma once

#include "Vst2Library.h"

#include <string>
#include <vector>

/** Audio rendered by one build of the plug-in, to be rendered again by another and compared bit
    for bit: the Linux build renders every case through its library and writes input and output
    to a file; the Windows build's test reads that file under Wine, sends the same input through
    its own library and expects the same output. Both sides drive the library the same way, with
    the same host code (Vst2Effect), so any difference is the plug-in's.
*/
namespace ReferenceRenders
{
    using Channels = std::vector<std::vector<float>>;

    /** A parameter set by the host between two blocks, before the block that starts at atSample. */
    struct ParameterChange
    {
        int atSample = 0;
        int index = 0;
        float value = 0.0f;
    };

    struct Case
    {
        std::string name;
        float sampleRate = 48000.0f;
        int blockSize = 512;
        float threshold = 0.5f;
        std::vector<ParameterChange> changes;
        Channels input;
        /** What the rendering build's library gave. */
        Channels output;
    };

    /** The cases with their input and no output: signals chosen so that the envelope runs long
        rising and falling curves (the exponential steps far from their start) and the gain law
        works over its whole range, in mono and stereo, at several rates and block sizes, with
        the host moving the threshold and switching the effect off and on. */
    std::vector<Case> makeCases();

    /** The case's input through the library's processReplacing, set up as a host does: layout,
        threshold, sample rate and block size, switched on, then blocks with the changes between. */
    Channels render (const Vst2Library& library, const Case& renderCase);

    bool write (const std::string& path, const std::vector<Case>& cases);

    /** The cases of a file that write made, or nothing if it cannot be read whole. */
    std::vector<Case> read (const std::string& path);
}
