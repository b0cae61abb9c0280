#pragma once

#include "OutputFormat.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>

class SoundFileReader;
class SoundFileWriter;
class RenderPlot;

/** One offline run of a sound file through the plug-in's processor, driven as a host drives it:
    prepared at the file's sample rate, then fed blocks of a fixed size. The output keeps the
    input's rate and channels. */
class RenderJob
{
public:
    struct Options
    {
        juce::File input;
        juce::File output;
        float threshold = 0.5f;
        bool effectOn = true;
        int blockSize = 512;

        /** The output's format; without one, the output's extension names it. */
        std::optional<OutputFormat> format;

        /** Where to draw the picture of what the reduction did; none when left empty. */
        juce::File plot;
    };

    /** Called now and then with the fraction done, 0 to 1. */
    using ProgressCallback = std::function<void (double)>;

    explicit RenderJob (Options options);
    ~RenderJob();

    /** Renders the whole file; the output (and the picture) appear only when everything went
        well, and an existing file of that name is replaced only then. */
    juce::Result run (const ProgressCallback& progress = {});

    /** What the run noticed without failing, one line each. */
    const juce::StringArray& getWarnings() const noexcept { return warnings; }

    /** What the output was written as ("32-bit float WAV"), once the run has started it. */
    const juce::String& getOutputDescription() const noexcept { return outputDescription; }

private:
    juce::Result render (SoundFileReader& reader, SoundFileWriter& writer, RenderPlot* plot, const ProgressCallback& progress);

    Options options;
    juce::StringArray warnings;
    juce::String outputDescription;
};
