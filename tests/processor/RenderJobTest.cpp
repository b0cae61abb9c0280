#include "RenderJob.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
    juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> audio (numChannels, numSamples);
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
        file.deleteFile();
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));

        if (writer == nullptr)
            return false;

        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate, unsigned int& bitsPerSample)
    {
        juce::WavAudioFormat wav;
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
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, count);
            processor.processBlock (block, midi);
        }

        return audio;
    }

    class RenderJobFiles : public testing::Test
    {
    protected:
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
        const double sampleRate = numChannels == 1 ? 44100.0 : 96000.0;
        const auto input = testSignal (numChannels, 20000);
        ASSERT_TRUE (writeWav (folder.getChildFile ("in.wav"), input, sampleRate));

        auto o = options ("in.wav", "out.wav");
        o.blockSize = 300;
        o.threshold = 0.7f;
        double progress = 0.0;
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

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i)) << channel << ":" << i;
    }
}

TEST_F (RenderJobFiles, FailuresExplainThemselvesAndLeaveTheOutputAlone)
{
    const auto existingOutput = folder.getChildFile ("out.wav");
    ASSERT_TRUE (existingOutput.replaceWithText ("an earlier result"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("these are not samples"));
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

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3) << "no temporary file may be left behind";
}
