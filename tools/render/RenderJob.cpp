/*
 * Runs one sound file through a freshly made processor and writes the result. run checks the input
 * and opens a SoundFileReader. It picks the output format from the options or the output's
 * extension, then writes through a SoundFileWriter into a temporary file beside the target. render
 * feeds the processor block by block, copying each block for the optional RenderPlot before it is
 * processed. Only after the writer closes, the picture is saved and both targets are checked again
 * does a rename put each file in place; problems that do not stop the job collect in warnings.
 */
#include "RenderJob.h"
#include "FileClashes.h"
#include "RenderPlot.h"
#include "SoundFileReader.h"
#include "SoundFileWriter.h"

#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <filesystem>

namespace
{
    // Mono and stereo only; channelSetFor relies on run having refused any other count.
    constexpr int maximumChannels = 2;

    // The value is given in the parameter's own range and converted to the normalised 0 to 1 the
    // call takes; an unknown id is passed over without error.
    void setParameter (HushlineAudioProcessor& processor, const char* id, float value)
    {
        if (auto* parameter = processor.getParameters().getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::AudioChannelSet channelSetFor (int numChannels)
    {
        return numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }

    // Example: a 44100 Hz two-channel reader gives "44100 Hz stereo", the rate shown without
    // decimals.
    juce::String describeLayout (const SoundFileReader& reader)
    {
        return juce::String (reader.getSampleRate(), 0) + " Hz " + (reader.getNumChannels() == 1 ? "mono" : "stereo");
    }

    /** Puts the finished file at its target in one step. Unlike the framework's move, which first
        deletes whatever stands there, this fails on a folder instead of removing it. */
    bool moveIntoPlace (const juce::TemporaryFile& temporary, const juce::File& target)
    {
        // The error_code overload reports failure through error instead of throwing.
        std::error_code error;
        std::filesystem::rename (temporary.getFile().getFullPathName().toStdString(), target.getFullPathName().toStdString(), error);
        return ! error;
    }
}

RenderJob::RenderJob (Options o)
    : options (std::move (o))
{
}

RenderJob::~RenderJob() = default;

juce::Result RenderJob::run (const ProgressCallback& progress)
{
    const auto& input = options.input;

    // Tested before existence, since a folder is not a file either and would otherwise get the
    // vaguer "no such file".
    if (input.isDirectory())
        return juce::Result::fail ("cannot read " + input.getFullPathName() + ": it is a folder, not a sound file");

    if (! input.existsAsFile())
        return juce::Result::fail ("cannot read " + input.getFullPathName() + ": no such file");

    // The command line checks a whole batch at once; a job run on its own checks itself.
    if (const auto clash = FileClashes::find ({ options }); clash.isNotEmpty())
        return juce::Result::fail (clash);

    juce::String error;
    const auto reader = SoundFileReader::open (input, error);

    if (reader == nullptr)
        return juce::Result::fail (error);

    // Lost precision is only warned about; the render goes on.
    if (reader->isFinerThanFloat())
        warnings.add (input.getFullPathName() + " is a " + reader->getFormatDescription()
                      + ": the processor works in 32-bit float, so the render keeps 24 bits of each sample's precision");

    if (reader->getNumChannels() < 1 || reader->getNumChannels() > maximumChannels)
        return juce::Result::fail (input.getFullPathName() + " has " + juce::String (reader->getNumChannels())
                                   + " channels; only mono and stereo files are supported");

    if (reader->getSampleRate() <= 0.0)
        return juce::Result::fail (input.getFullPathName() + " has no valid sample rate");

    // An explicit format wins over the output's extension, so out.dat with --format wav is written
    // as WAV under the name out.dat.
    const auto format = options.format.has_value() ? options.format : OutputFormat::forFile (options.output);

    if (! format.has_value())
        return juce::Result::fail ("cannot tell the format of " + options.output.getFullPathName()
                                   + " from its name: end it in .wav, .flac, .aiff, .ogg, ... or give --format");

    // Written under temporary names beside the targets and moved into place only at the end,
    // so a failed run leaves neither a half-written file nor a damaged earlier one.
    juce::TemporaryFile temporary (options.output);
    // The writer gets the rate rounded to a whole number, while the processor and plot keep the
    // reader's exact rate. The TemporaryFile deletes its file when it goes out of scope, so each
    // early return below removes what was written.
    const auto writer = SoundFileWriter::create (temporary.getFile(), *format, juce::roundToInt (reader->getSampleRate()),
                                                 reader->getNumChannels(), error);

    // The writer's message names the temporary file; that path is swapped for the target's, so the
    // user sees the name they gave.
    if (writer == nullptr)
        return juce::Result::fail (error.replace (temporary.getFile().getFullPathName(), options.output.getFullPathName()));

    outputDescription = writer->getFormatDescription();
    // Metadata goes in before any audio is written.
    writer->writeMetadata (reader->getMetadata());

    std::unique_ptr<RenderPlot> plot;

    // An empty juce::File means no picture was asked for; the plot is sized from the frame count
    // the header promises.
    if (options.plot != juce::File())
        plot = std::make_unique<RenderPlot> (reader->getSampleRate(), reader->getFramesPromised());

    const auto rendered = render (*reader, *writer, plot.get(), progress);

    // Returning before close leaves the half-written temporary file to be deleted with its
    // TemporaryFile.
    if (rendered.failed())
        return rendered;

    // Closing finishes the file; a failure here counts as a write failure, and nothing is moved.
    if (! writer->close())
        return juce::Result::fail ("writing " + options.output.getFullPathName() + " failed");

    std::unique_ptr<juce::TemporaryFile> temporaryPlot;

    if (plot != nullptr)
    {
        // The picture also goes to a temporary file beside its own target, to be moved only at the
        // end.
        temporaryPlot = std::make_unique<juce::TemporaryFile> (options.plot);
        const auto title = "Stillwave: threshold " + juce::String (options.threshold, 2)
            + (options.effectOn ? juce::String() : juce::String (", switched off"));
        const auto subtitle = input.getFileName() + " (" + reader->getFormatDescription() + ", " + describeLayout (*reader) + ")";
        const auto image = plot->draw (title, subtitle);

        juce::PNGImageFormat png;
        juce::FileOutputStream stream (temporaryPlot->getFile());
        const auto written = stream.openedOk() && png.writeImageToStream (image, stream);
        // Flushed before the status is read, so an error in the last buffered bytes is seen too.
        stream.flush();

        if (! written || stream.getStatus().failed())
            return juce::Result::fail ("cannot write the picture " + options.plot.getFullPathName());
    }

    // What stands at the targets may have changed while the file rendered.
    for (const auto& [target, what] : { std::pair (options.output, "the output"), std::pair (options.plot, "the picture") })
    {
        // The picture target is checked only when one was given.
        const auto problem = target != juce::File() ? FileClashes::whyNotReplaceable (target, what) : juce::String();

        if (problem.isNotEmpty())
            return juce::Result::fail (problem);
    }

    // The sound file is moved first; the picture follows only once it is in place.
    if (! moveIntoPlace (temporary, options.output))
        return juce::Result::fail ("cannot write " + options.output.getFullPathName());

    if (temporaryPlot != nullptr && ! moveIntoPlace (*temporaryPlot, options.plot))
        return juce::Result::fail ("cannot write the picture " + options.plot.getFullPathName());

    return juce::Result::ok();
}

// A new processor is made for this file alone, so no state carries over from another job. It is
// driven in order: bus layout, rate and block size, parameters, prepareToPlay, one processBlock
// per block, and releaseResources once the input is used up.
juce::Result RenderJob::render (SoundFileReader& reader, SoundFileWriter& writer, RenderPlot* plot, const ProgressCallback& progress)
{
    const int numChannels = reader.getNumChannels();
    const auto sampleRate = reader.getSampleRate();
    const auto blockSize = options.blockSize;

    HushlineAudioProcessor processor;
    const auto layout = channelSetFor (numChannels);

    // Input and output buses get the file's layout; a processor that refuses it ends the job.
    if (! processor.setBusesLayout ({ { layout }, { layout } }))
        return juce::Result::fail ("the processor refused a " + layout.getDescription() + " layout");

    processor.enableAllBuses();
    // Rate and block size are set first and the parameters next, so prepareToPlay sees both.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    setParameter (processor, ParameterIds::threshold, options.threshold);
    setParameter (processor, ParameterIds::isOn, options.effectOn ? 1.0f : 0.0f);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (numChannels, blockSize);
    // The copy buffer is allocated only when a plot is drawn; otherwise it stays empty.
    juce::AudioBuffer<float> unprocessed (plot != nullptr ? numChannels : 0, plot != nullptr ? blockSize : 0);
    juce::MidiBuffer noMidi;
    const auto promised = reader.getFramesPromised();
    juce::int64 framesRendered = 0;

    for (;;)
    {
        // A short block shrank the buffer last time round; this restores the full size, and with
        // avoidReallocating set it reuses the memory already held.
        block.setSize (numChannels, blockSize, false, false, true);
        const int count = reader.read (block, blockSize);

        // A count of 0 or less is taken as the end of the input.
        if (count <= 0)
            break;

        // The processor is handed exactly the frames there are, as a host hands a short block.
        block.setSize (numChannels, count, true, false, true);

        // The processor works in place, so the unprocessed samples must be copied before it runs.
        if (plot != nullptr)
            unprocessed.makeCopyOf (block, true);

        processor.processBlock (block, noMidi);

        if (plot != nullptr)
            plot->addBlock (unprocessed, block, count);

        if (! writer.write (block, count))
            return juce::Result::fail ("writing " + options.output.getFullPathName() + " failed");

        framesRendered += count;

        // The fraction is capped at 1 because a file can hold more frames than its header
        // promised; with nothing promised, only the final call reports. Example: 51,200 of 102,400
        // promised frames reports 0.5.
        if (progress && promised > 0)
            progress (std::min (1.0, static_cast<double> (framesRendered) / static_cast<double> (promised)));
    }

    processor.releaseResources();

    // An input with no audio fails here, after the loop, so the temporary output is discarded.
    if (framesRendered == 0)
        return juce::Result::fail (options.input.getFullPathName() + " holds no audio to render");

    if (reader.hadUnfinishedHeader())
        warnings.add (options.input.getFullPathName() + "'s header was never finished (its sizes say 0, as a recorder "
                      + "that stopped without closing the file leaves them); rendered the " + juce::String (framesRendered)
                      + " frames it holds");

    if (const auto clipped = writer.getClippedSamples(); clipped > 0)
        warnings.add (juce::String (clipped) + (clipped == 1 ? " sample" : " samples") + " beyond full scale clipped in "
                      + options.output.getFullPathName() + " (" + writer.getFormatDescription()
                      + " stores nothing louder); a float format such as .wav keeps them");

    // A file cut short (a recorder that crashed) is rendered as far as it goes, not padded out.
    if (framesRendered < promised)
        warnings.add (options.input.getFullPathName() + " is cut short: its header promises "
                      + juce::String (promised) + " frames, but only "
                      + juce::String (framesRendered) + " were read; rendered those");

    // Called with 1 whatever the loop reported, so a listener always sees completion.
    if (progress)
        progress (1.0);

    return juce::Result::ok();
}
