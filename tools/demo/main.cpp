// stillwave-demo: writes the demonstration clip, and measures what the noise reduction did to it.
//   stillwave-demo make OUT.wav
//   stillwave-demo measure IN.wav PROCESSED.wav

#include "DemoClip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>

namespace
{
    // Returns 1 so callers can return its result directly as the exit code.
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "stillwave-demo: %s\n", message.toRawUTF8());
        return 1;
    }

    bool writeClip (const juce::File& file)
    {
        const auto audio = DemoClip::render();
        // Deleted first, since a JUCE file output stream would otherwise keep the existing
        // content.
        file.deleteFile();
        auto stream = file.createOutputStream();

        if (stream == nullptr)
            return false;

        juce::WavAudioFormat wav;
        // Mono 24-bit WAV at the clip's rate.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), DemoClip::sampleRate, 1, 24, {}, 0));

        if (writer == nullptr)
            return false;

        // The writer now owns the stream. Releasing only after the writer exists lets the
        // unique_ptr delete the stream when creation fails.
        stream.release();
        // flush pushes the header and data to the file before the writer is destroyed.
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) && writer->flush();
    }

    bool readClip (const juce::File& file, juce::AudioBuffer<float>& audio)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return false;

        // Sized from the file's channels and length; read then fills it from sample 0.
        audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }

    int measure (const juce::File& input, const juce::File& processed)
    {
        juce::AudioBuffer<float> before, after;

        if (! readClip (input, before))
            return fail ("cannot read " + input.getFullPathName());

        if (! readClip (processed, after))
            return fail ("cannot read " + processed.getFullPathName());

        // Both files are measured over the same spans from the clip definition, so the processed
        // file must stay sample-aligned with the input.
        const auto pauses = DemoClip::pauses();
        const auto notes = DemoClip::notes();
        const double floorBefore = DemoClip::levelInDecibels (before, pauses);
        const double floorAfter = DemoClip::levelInDecibels (after, pauses);
        const double notesBefore = DemoClip::levelInDecibels (before, notes);
        const double notesAfter = DemoClip::levelInDecibels (after, notes);

        // A positive difference means the floor dropped. The second line shows how far the notes'
        // level moved.
        std::printf ("Noise floor between notes: %6.1f dB in, %6.1f dB out (%.1f dB quieter)\n",
                     floorBefore, floorAfter, floorBefore - floorAfter);
        std::printf ("Level while notes ring:    %6.1f dB in, %6.1f dB out (%+.2f dB)\n",
                     notesBefore, notesAfter, notesAfter - notesBefore);
        return 0;
    }
}

int main (int argc, char* argv[])
{
    // Skips the program name.
    const juce::StringArray arguments (argv + 1, argc - 1);
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    // Paths resolve against the working directory.
    if (arguments.size() == 2 && arguments[0] == "make")
        return writeClip (cwd.getChildFile (arguments[1])) ? 0 : fail ("cannot write " + arguments[1]);

    if (arguments.size() == 3 && arguments[0] == "measure")
        return measure (cwd.getChildFile (arguments[1]), cwd.getChildFile (arguments[2]));

    return fail ("usage: stillwave-demo make OUT.wav | stillwave-demo measure IN.wav PROCESSED.wav");
}
