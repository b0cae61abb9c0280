#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>

/** One offline run of a sound file through the plug-in's processor, driven as a host drives it:
    prepared at the file's sample rate, then fed blocks of a fixed size. */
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
    };

    /** Reads the command line (without the program name); an error text when it is unusable. */
    static std::optional<Options> parseArguments (const juce::StringArray& arguments, juce::String& error);

    static juce::String usage();

    /** Called now and then with the fraction done, 0 to 1. */
    using ProgressCallback = std::function<void (double)>;

    explicit RenderJob (Options options);

    /** Renders the whole file; the output appears only when everything went well, and an
        existing file of that name is replaced only then. */
    juce::Result run (const ProgressCallback& progress = {});

    /** What the run noticed without failing, one line each. */
    const juce::StringArray& getWarnings() const noexcept { return warnings; }

private:
    juce::Result renderInto (juce::AudioFormatReader& reader, std::unique_ptr<juce::OutputStream> stream,
                             const ProgressCallback& progress);

    Options options;
    juce::int64 framesToRender = 0;
    juce::StringArray warnings;
};
