/*
 * Tests the renderer's job: parsing its command line, and rendering files in a temporary folder,
 * compared sample for sample with the same processor fed block by block as a host would feed it.
 * The helpers make a repeatable signal, write and read 32-bit WAVs, and process a buffer in place
 * in host-sized blocks. The fixture makes a fresh folder before each test and deletes it
 * afterwards, so a test sees only the files it wrote. The failure tests check the error text and
 * that an existing output keeps its contents.
 */
#include "RenderJob.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
    // Alternates 4000-sample stretches: samples 0 to 3999 are silent, 4000 to 7999 carry the tone,
    // and so on. Each channel's tone runs faster by its number plus one. Noise in [-0.001, 0.001)
    // sits under everything, so the silent stretches are never exact zeros.
    juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        // A fixed seed makes every call return the same samples.
        juce::Random random (42);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
            {
                const bool playing = (i / 4000) % 2 == 1;
                const float tone = playing ? 0.3f * std::sin (static_cast<float> (i) * 0.05f * static_cast<float> (channel + 1)) : 0.0f;
                audio.setSample (channel, i, tone + 0.002f * (random.nextFloat() - 0.5f));
            }

        return audio;
    }

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        // A JUCE FileOutputStream on an existing file writes at its end, so the old file goes
        // first.
        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        // The writer gets 32 bits per sample, so the round trip keeps every sample exactly, as the
        // exact comparisons below need.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));

        if (writer == nullptr)
            return false;

        // The writer owns the stream only once it has been created. Releasing it after the null
        // check stops the stream being deleted twice, and on failure the unique_ptr still frees
        // it.
        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate, unsigned int& bitsPerSample)
    {
        juce::WavAudioFormat wav;
        // The reader takes the stream. If the file is not a WAV, the result is an empty buffer and
        // sampleRate and bitsPerSample are left as the caller set them.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;

        if (reader != nullptr)
        {
            sampleRate = reader->sampleRate;
            bitsPerSample = reader->bitsPerSample;
            audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
            reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        }

        return audio;
    }

    // What a host would produce: the same processor, prepared and fed the same blocks.
    juce::AudioBuffer<float> processDirectly (juce::AudioBuffer<float> audio, double sampleRate, int blockSize, float threshold)
    {
        // The buffer arrives by value and is processed in place. The threshold is set before
        // prepareToPlay so the first block already uses it. The last block may be short: 20000
        // samples in blocks of 300 give 66 full blocks and one of 200.
        HushlineAudioProcessor processor;
        const auto layout = audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        processor.setBusesLayout ({ { layout }, { layout } });
        processor.enableAllBuses();
        auto* parameter = processor.getParameters().getParameter (ParameterIds::threshold);
        parameter->setValueNotifyingHost (threshold);
        processor.prepareToPlay (sampleRate, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            const int count = std::min (blockSize, audio.getNumSamples() - start);
            // This buffer points into audio's own channels at start, so processBlock writes
            // straight into the buffer that is returned.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, count);
            processor.processBlock (block, midi);
        }

        return audio;
    }

    class RenderJobFiles : public testing::Test
    {
    protected:
        // The temporary file only supplies a unique path; SetUp makes a folder there.
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();

        void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
        void TearDown() override { folder.deleteRecursively(); }

        RenderJob::Options options (const juce::String& in, const juce::String& out)
        {
            RenderJob::Options o;
            o.input = folder.getChildFile (in);
            o.output = folder.getChildFile (out);
            return o;
        }
    };
}

// Options may sit between and after the two file names: the first bare word is the input, the
// second the output.
TEST (RenderJobArguments, ReadsFilesAndOptions)
{
    juce::String error;
    const auto options = RenderJob::parseArguments ({ "in.wav", "--threshold", "0.25", "out.wav", "--off", "--block", "64" }, error);

    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_EQ (options->input.getFileName(), "in.wav");
    EXPECT_EQ (options->output.getFileName(), "out.wav");
    EXPECT_FLOAT_EQ (options->threshold, 0.25f);
    EXPECT_FALSE (options->effectOn);
    EXPECT_EQ (options->blockSize, 64);
}

TEST (RenderJobArguments, RefusesBadCommandLines)
{
    // Each line fails for one reason: a missing output, a third file, a threshold above 1, below
    // 0, not a number or NaN, an option without its value, a zero block, a block with trailing
    // characters, or an unknown option.
    const std::vector<juce::StringArray> badCommandLines = {
        { "in.wav" },
        { "in.wav", "out.wav", "extra.wav" },
        { "in.wav", "out.wav", "--threshold", "1.5" },
        { "in.wav", "out.wav", "--threshold", "-0.1" },
        { "in.wav", "out.wav", "--threshold", "half" },
        { "in.wav", "out.wav", "--threshold", "nan" },
        { "in.wav", "out.wav", "--threshold" },
        { "in.wav", "out.wav", "--block", "0" },
        { "in.wav", "out.wav", "--block", "12x" },
        { "in.wav", "out.wav", "--loud" },
    };

    for (const auto& commandLine : badCommandLines)
    {
        juce::String error;
        EXPECT_FALSE (RenderJob::parseArguments (commandLine, error).has_value()) << commandLine.joinIntoString (" ");
        EXPECT_TRUE (error.isNotEmpty());
    }
}

TEST_F (RenderJobFiles, MonoAndStereoComeOutAsAHostWouldProcessThem)
{
    for (const int numChannels : { 1, 2 })
    {
        // Each channel count gets a different rate, so the output's rate must come from the input
        // and not from a fixed value.
        const double sampleRate = numChannels == 1 ? 44100.0 : 96000.0;
        const auto input = testSignal (numChannels, 20000);
        ASSERT_TRUE (writeWav (folder.getChildFile ("in.wav"), input, sampleRate));

        auto o = options ("in.wav", "out.wav");
        o.blockSize = 300;
        o.threshold = 0.7f;
        double progress = 0.0;
        // The callback keeps only the last fraction reported, which must be exactly 1.0 when the
        // job finishes.
        const auto result = RenderJob (o).run ([&] (double fraction) { progress = fraction; });

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_DOUBLE_EQ (progress, 1.0);

        double outputRate = 0.0;
        unsigned int bits = 0;
        const auto output = readWav (o.output, outputRate, bits);
        const auto expected = processDirectly (input, sampleRate, 300, 0.7f);

        EXPECT_EQ (outputRate, sampleRate);
        EXPECT_EQ (bits, 32u);
        ASSERT_EQ (output.getNumChannels(), numChannels);
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

        // ASSERT_EQ stops at the first differing sample instead of reporting thousands.
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i)) << channel << ":" << i;
    }
}

TEST_F (RenderJobFiles, FailuresExplainThemselvesAndLeaveTheOutputAlone)
{
    const auto existingOutput = folder.getChildFile ("out.wav");
    // A failing job must leave this earlier output's contents as they were.
    ASSERT_TRUE (existingOutput.replaceWithText ("an earlier result"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("these are not samples"));
    // Three channels: neither the mono nor the stereo layout fits.
    ASSERT_TRUE (writeWav (folder.getChildFile ("surround.wav"), testSignal (3, 100), 48000.0));

    const std::vector<std::pair<const char*, const char*>> cases = {
        { "missing.wav", "no such file" },
        { "notes.txt", "not an audio file" },
        { "surround.wav", "3 channels" },
    };

    for (const auto& [input, expectedMessage] : cases)
    {
        const auto result = RenderJob (options (input, "out.wav")).run();

        EXPECT_TRUE (result.failed()) << input;
        EXPECT_TRUE (result.getErrorMessage().contains (expectedMessage)) << result.getErrorMessage();
        EXPECT_EQ (existingOutput.loadFileAsString(), "an earlier result");
    }

    // The three are out.wav, notes.txt and surround.wav; any file the job left behind would raise
    // the count.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3) << "no temporary file may be left behind";
}

TEST_F (RenderJobFiles, AFileCutShortIsRenderedAsFarAsItGoesWithAWarning)
{
    constexpr int promised = 20000;
    constexpr int present = 12345;
    const auto input = testSignal (2, promised);

    for (const char* name : { "cut.wav", "cut.aiff" })
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        std::unique_ptr<juce::AudioFormat> format;

        if (file.hasFileExtension ("wav"))
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();

        {
            // These are 24-bit integer frames, which is why bytesPerFrame is 2 * 3 below.
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (file.createOutputStream().release(),
                                                                                      48000.0, 2, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (input, 0, promised));
        }

        // Cut as a crashed recorder leaves it: the header still promises every frame, the file
        // ends part-way through frame 12345.
        constexpr int bytesPerFrame = 2 * 3;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // Everything before the last 20000 * 6 = 120000 bytes counts as header. The new size keeps
        // 12345 * 6 = 74070 data bytes plus 4 more, less than one 6-byte frame.
        const auto headerSize = bytes.getSize() - static_cast<size_t> (promised * bytesPerFrame);
        bytes.setSize (headerSize + present * bytesPerFrame + 4);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // The job is kept in a variable so its warnings can be read after run().
        RenderJob job (options (name, "out.wav"));
        const auto result = job.run();

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        ASSERT_EQ (job.getWarnings().size(), 1);
        EXPECT_TRUE (job.getWarnings()[0].contains ("20000 frames")) << job.getWarnings()[0];
        EXPECT_TRUE (job.getWarnings()[0].contains ("12345")) << job.getWarnings()[0];

        double outputRate = 0.0;
        unsigned int bits = 0;
        const auto output = readWav (folder.getChildFile ("out.wav"), outputRate, bits);
        // Only the whole frames present are rendered; the 4 stray bytes are dropped.
        ASSERT_EQ (output.getNumSamples(), present);

        // What the file held, read back through the 24-bit file, then processed as a host would.
        juce::AudioBuffer<float> held (2, present);
        // The expected samples come from the cut file itself, so the 24-bit rounding is the same
        // on both sides. Block 512 and threshold 0.5 stand for the options this job was left with,
        // and the samples match only if the job used them.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        reader->read (&held, 0, present, 0, true, true);
        const auto expected = processDirectly (held, 48000.0, 512, 0.5f);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < present; ++i)
                ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i)) << channel << ":" << i;
    }
}

TEST_F (RenderJobFiles, AFileWithAHeaderButNoFramesIsAnError)
{
    const auto file = folder.getChildFile ("empty.wav");
    ASSERT_TRUE (writeWav (file, testSignal (1, 1000), 48000.0));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // 1000 mono 32-bit frames are 4000 data bytes. Keeping only 2 of them leaves a header and less
    // than one frame, which must fail without creating out.wav.
    bytes.setSize (bytes.getSize() - 1000 * 4 + 2);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto result = RenderJob (options ("empty.wav", "out.wav")).run();

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("no audio")) << result.getErrorMessage();
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}

TEST_F (RenderJobFiles, SwitchedOffTheRenderIsTheInputUntouched)
{
    const auto input = testSignal (2, 20000);
    ASSERT_TRUE (writeWav (folder.getChildFile ("in.wav"), input, 48000.0));

    auto o = options ("in.wav", "out.wav");
    // Switched off, the output must equal the input sample for sample.
    o.effectOn = false;
    o.threshold = 1.0f; // the strongest reduction, were it on
    const auto result = RenderJob (o).run();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    double outputRate = 0.0;
    unsigned int bits = 0;
    const auto output = readWav (o.output, outputRate, bits);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i)) << channel << ":" << i;
}
