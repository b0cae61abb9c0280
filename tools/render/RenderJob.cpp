#include "RenderJob.h"
#include "SampleDataExtent.h"

#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

namespace
{
    constexpr int maximumChannels = 2;
    constexpr int maximumBlockSize = 1 << 16;
    constexpr int outputBitsPerSample = 32; // the WAV writer stores 32 bits as IEEE float

    bool parseFloat (const juce::String& text, float& result)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.+-eE"))
            return false;

        result = trimmed.getFloatValue();
        return std::isfinite (result);
    }

    bool parseBlockSize (const juce::String& text, int& result)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 6)
            return false;

        result = trimmed.getIntValue();
        return result >= 1 && result <= maximumBlockSize;
    }

    void setParameter (HushlineAudioProcessor& processor, const char* id, float value)
    {
        if (auto* parameter = processor.getParameters().getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::AudioChannelSet channelSetFor (int numChannels)
    {
        return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }
}

std::optional<RenderJob::Options> RenderJob::parseArguments (const juce::StringArray& arguments, juce::String& error)
{
    Options options;
    juce::StringArray files;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();

        if (argument == "--off")
        {
            options.effectOn = false;
        }
        else if (argument == "--threshold")
        {
            if (! hasValue || ! parseFloat (arguments[++i], options.threshold)
                || options.threshold < 0.0f || options.threshold > 1.0f)
            {
                error = "the threshold must be a number from 0 to 1";
                return std::nullopt;
            }
        }
        else if (argument == "--block")
        {
            if (! hasValue || ! parseBlockSize (arguments[++i], options.blockSize))
            {
                error = "the block size must be a whole number from 1 to " + juce::String (maximumBlockSize);
                return std::nullopt;
            }
        }
        else if (argument.startsWith ("--"))
        {
            error = "unknown option " + argument;
            return std::nullopt;
        }
        else
        {
            files.add (argument);
        }
    }

    if (files.size() != 2)
    {
        error = "expected an input and an output file";
        return std::nullopt;
    }

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
    return options;
}

juce::String RenderJob::usage()
{
    return "usage: stillwave-render IN.wav OUT.wav [--threshold T] [--off] [--block N]";
}

RenderJob::RenderJob (Options o)
    : options (std::move (o))
{
}

juce::Result RenderJob::run (const ProgressCallback& progress)
{
    if (! options.input.existsAsFile())
        return juce::Result::fail ("cannot read " + options.input.getFullPathName() + ": no such file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto stream = options.input.createInputStream();

    if (stream == nullptr)
        return juce::Result::fail ("cannot read " + options.input.getFullPathName());

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        return juce::Result::fail (options.input.getFullPathName() + " is not an audio file this tool can read");

    if (reader->numChannels < 1 || reader->numChannels > maximumChannels)
        return juce::Result::fail (options.input.getFullPathName() + " has " + juce::String (reader->numChannels)
                                   + " channels; only mono and stereo files are supported");

    if (reader->sampleRate <= 0.0)
        return juce::Result::fail (options.input.getFullPathName() + " has no valid sample rate");

    // A file cut short (a recorder that crashed) is rendered as far as it goes, not padded out
    // with the silence the reader would supply for the missing frames.
    framesToRender = SampleDataExtent::countFramesPresent (options.input, *reader);

    if (framesToRender <= 0)
        return juce::Result::fail (options.input.getFullPathName() + " holds no audio to render");

    if (framesToRender < reader->lengthInSamples)
        warnings.add (options.input.getFullPathName() + " is cut short: its header promises "
                      + juce::String (reader->lengthInSamples) + " frames, but only "
                      + juce::String (framesToRender) + " were read; rendered those");

    // Written under a temporary name beside the target and moved into place only at the end,
    // so a failed run leaves neither a half-written file nor a damaged earlier one.
    juce::TemporaryFile temporary (options.output);

    auto outputStream = temporary.getFile().createOutputStream();

    if (outputStream == nullptr)
        return juce::Result::fail ("cannot write " + options.output.getFullPathName());

    const auto result = renderInto (*reader, std::move (outputStream), progress);

    if (result.failed())
        return result;

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + options.output.getFullPathName());

    return juce::Result::ok();
}

juce::Result RenderJob::renderInto (juce::AudioFormatReader& reader, std::unique_ptr<juce::OutputStream> stream,
                                   const ProgressCallback& progress)
{
    const int numChannels = static_cast<int> (reader.numChannels);

    // A writer that is created takes the stream over; one that is not leaves it with us.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), reader.sampleRate,
                                                                          reader.numChannels, outputBitsPerSample, {}, 0));

    if (writer == nullptr)
        return juce::Result::fail ("cannot write a WAV file at this sample rate");

    stream.release();

    HushlineAudioProcessor processor;
    const auto layout = channelSetFor (numChannels);

    if (! processor.setBusesLayout ({ { layout }, { layout } }))
        return juce::Result::fail ("the processor refused a " + layout.getDescription() + " layout");

    processor.enableAllBuses();
    processor.setRateAndBufferSizeDetails (reader.sampleRate, options.blockSize);
    setParameter (processor, ParameterIds::threshold, options.threshold);
    setParameter (processor, ParameterIds::isOn, options.effectOn ? 1.0f : 0.0f);
    processor.prepareToPlay (reader.sampleRate, options.blockSize);

    juce::AudioBuffer<float> block (numChannels, options.blockSize);
    juce::MidiBuffer noMidi;
    const auto totalSamples = framesToRender;

    for (juce::int64 position = 0; position < totalSamples; position += options.blockSize)
    {
        const auto count = static_cast<int> (std::min<juce::int64> (options.blockSize, totalSamples - position));
        block.setSize (numChannels, count, false, false, true);

        if (! reader.read (&block, 0, count, position, true, numChannels > 1))
            return juce::Result::fail ("reading " + options.input.getFullPathName() + " failed");

        processor.processBlock (block, noMidi);

        if (! writer->writeFromAudioSampleBuffer (block, 0, count))
            return juce::Result::fail ("writing " + options.output.getFullPathName() + " failed");

        if (progress)
            progress (static_cast<double> (position + count) / static_cast<double> (totalSamples));
    }

    processor.releaseResources();

    if (! writer->flush())
        return juce::Result::fail ("writing " + options.output.getFullPathName() + " failed");

    return juce::Result::ok();
}
