// One file through the renderer: every format libsndfile reads in, the output format from the
// name or --format, the input's rate and channels kept, and the failures that leave any earlier
// output alone.

#include "RenderJob.h"
#include "RenderPlot.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

using namespace testfiles;

namespace
{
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

TEST_F (RenderJobFiles, MonoAndStereoComeOutAsAHostWouldProcessThem)
{
    for (const int numChannels : { 1, 2 })
    {
        const int sampleRate = numChannels == 1 ? 44100 : 96000;
        const auto input = testSignal (numChannels, 20000);
        ASSERT_TRUE (write (folder.getChildFile ("in.wav"), input, sampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

        auto o = options ("in.wav", "out.wav");
        o.blockSize = 300;
        o.threshold = 0.7f;
        double progress = 0.0;
        RenderJob job (o);
        const auto result = job.run ([&] (double fraction) { progress = fraction; });

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_DOUBLE_EQ (progress, 1.0);
        EXPECT_TRUE (job.getWarnings().isEmpty()) << job.getWarnings().joinIntoString ("\n");

        const auto output = read (o.output);
        EXPECT_EQ (output.sampleRate, sampleRate);
        EXPECT_EQ (output.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        EXPECT_EQ (firstDifference (output.audio, processDirectly (input, sampleRate, 300, 0.7f)), -1);
    }
}

// Every kind of file a player's recorder or editor writes: each is read as libsndfile decodes it
// and rendered as a host would process those samples, at the file's own rate and channel count.
TEST_F (RenderJobFiles, EveryFormatLibsndfileReadsIsRenderedAtItsOwnRateAndChannels)
{
    struct Case
    {
        const char* name;
        int format;
        int sampleRate;
        int numChannels;
    };
    const Case cases[] = {
        { "pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2 },
        { "pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1 },
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 88200, 2 },
        { "double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 48000, 2 },
        { "extensible24.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 96000, 2 },
        { "extensible-float.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 44100, 1 },
        { "rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 48000, 2 },
        { "pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1 },
        { "float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 48000, 2 },
        { "pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2 },
        { "pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 192000, 1 },
        { "vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2 },
        { "opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1 },
        { "layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2 },
        { "float.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 32000, 2 },
        { "pcm24.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, 48000, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (write (folder.getChildFile (c.name), testSignal (c.numChannels, 24000), c.sampleRate, c.format));
        const auto held = read (folder.getChildFile (c.name));
        ASSERT_GT (held.audio.getNumSamples(), 20000);

        RenderJob job (options (c.name, "out.wav"));
        const auto result = job.run();
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        const auto output = read (folder.getChildFile ("out.wav"));
        EXPECT_EQ (output.sampleRate, c.sampleRate);
        EXPECT_EQ (output.audio.getNumChannels(), c.numChannels);
        EXPECT_EQ (firstDifference (output.audio, processDirectly (held.audio, c.sampleRate, 512, 0.5f)), -1);
    }
}

TEST_F (RenderJobFiles, TheOutputsNameOrTheChosenFormatSaysWhatIsWritten)
{
    const auto input = testSignal (2, 20000);
    ASSERT_TRUE (write (folder.getChildFile ("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    const auto expected = processDirectly (input, 48000, 512, 0.5f);

    struct Case
    {
        const char* output;
        const char* chosen;
        int format;
        float tolerance;
    };
    const Case cases[] = {
        { "out.wav", nullptr, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f },
        { "out.WAV", nullptr, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f },
        { "out.aiff", nullptr, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0.0f },
        { "out.aif", nullptr, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0.0f },
        { "out.flac", nullptr, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0f / 4194304.0f },
        { "out.caf", nullptr, SF_FORMAT_CAF | SF_FORMAT_FLOAT, 0.0f },
        { "out.ogg", nullptr, SF_FORMAT_OGG | SF_FORMAT_VORBIS, -1.0f },
        { "named.wav", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0f / 4194304.0f },
        { "no-extension", "aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        auto o = options ("in.wav", c.output);

        if (c.chosen != nullptr)
            o.format = OutputFormat::forName (c.chosen);

        RenderJob job (o);
        const auto result = job.run();
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (job.getOutputDescription(), OutputFormat::describe (c.format));

        const auto output = read (o.output);
        EXPECT_EQ (output.format, c.format);
        EXPECT_EQ (output.sampleRate, 48000);
        ASSERT_EQ (output.audio.getNumChannels(), 2);

        // Lossy codecs change the samples; the others hold them exactly, or to 24 bits.
        if (c.tolerance < 0.0f)
            continue;

        ASSERT_EQ (output.audio.getNumSamples(), expected.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_NEAR (output.audio.getSample (channel, i), expected.getSample (channel, i), c.tolerance) << channel << ":" << i;
    }
}

// The same samples stored losslessly in two containers must come out the same, to the bit.
TEST_F (RenderJobFiles, AFlacInputRendersBitForBitAsTheSameSamplesInAWav)
{
    for (const int sampleType : { SF_FORMAT_PCM_16, SF_FORMAT_PCM_24 })
    {
        SCOPED_TRACE (sampleType);
        const auto input = testSignal (2, 30000);
        ASSERT_TRUE (write (folder.getChildFile ("take.flac"), input, 44100, SF_FORMAT_FLAC | sampleType));
        ASSERT_TRUE (write (folder.getChildFile ("take.wav"), input, 44100, SF_FORMAT_WAV | sampleType));

        ASSERT_TRUE (RenderJob (options ("take.flac", "from-flac.wav")).run().wasOk());
        ASSERT_TRUE (RenderJob (options ("take.wav", "from-wav.wav")).run().wasOk());

        const auto fromFlac = read (folder.getChildFile ("from-flac.wav"));
        const auto fromWav = read (folder.getChildFile ("from-wav.wav"));
        ASSERT_EQ (fromFlac.audio.getNumSamples(), 30000);
        EXPECT_EQ (firstDifference (fromFlac.audio, fromWav.audio), -1);
        EXPECT_TRUE (folder.getChildFile ("from-flac.wav").hasIdenticalContentTo (folder.getChildFile ("from-wav.wav")));

        // Nothing in the file says when it was written (libsndfile's PEAK chunk would), so the
        // same render makes the same bytes whenever it runs.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile ("from-flac.wav").loadFileAsData (bytes));
        const auto* begin = static_cast<const char*> (bytes.getData());
        const char peak[] = "PEAK";
        EXPECT_EQ (std::search (begin, begin + bytes.getSize(), peak, peak + 4), begin + bytes.getSize());
    }
}

TEST_F (RenderJobFiles, FailuresExplainThemselvesAndLeaveTheOutputAlone)
{
    const auto existingOutput = folder.getChildFile ("out.wav");
    ASSERT_TRUE (existingOutput.replaceWithText ("an earlier result"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("these are not samples"));
    ASSERT_TRUE (write (folder.getChildFile ("surround.wav"), testSignal (3, 100), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    ASSERT_TRUE (write (folder.getChildFile ("at44k.wav"), testSignal (1, 1000), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));

    struct Case
    {
        const char* input;
        const char* output;
        const char* chosen;
        const char* expectedMessage;
    };
    const Case cases[] = {
        { "missing.wav", "out.wav", nullptr, "no such file" },
        { "notes.txt", "out.wav", nullptr, "not an audio file" },
        { "surround.wav", "out.wav", nullptr, "3 channels" },
        { "at44k.wav", "out.xyz", nullptr, "cannot tell the format" },
        { "at44k.wav", "out.opus", nullptr, "Opus only supports sample rates" },
        { "at44k.wav", "no-such-folder/out.wav", nullptr, "cannot write" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        auto o = options (c.input, c.output);

        if (c.chosen != nullptr)
            o.format = OutputFormat::forName (c.chosen);

        const auto result = RenderJob (o).run();

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (c.expectedMessage)) << result.getErrorMessage();
        EXPECT_EQ (existingOutput.loadFileAsString(), "an earlier result");
    }

    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 4) << "no temporary file may be left behind";
}

TEST_F (RenderJobFiles, AFileCutShortIsRenderedAsFarAsItGoesWithAWarning)
{
    constexpr int promised = 20000;
    const auto input = testSignal (2, promised);

    // Cut as a crashed recorder leaves them: the header still promises every frame. The WAV and
    // AIFF files end part-way through frame 12345; the FLAC file part-way through its frames.
    struct Case
    {
        const char* name;
        int format;
        int present;
    };
    const Case cases[] = {
        { "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 12345 },
        { "cut.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 12345 },
        { "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (write (file, input, 48000, c.format));

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));

        if (c.present > 0)
        {
            constexpr int bytesPerFrame = 2 * 3;
            const auto headerSize = bytes.getSize() - static_cast<size_t> (promised * bytesPerFrame);
            bytes.setSize (headerSize + static_cast<size_t> (c.present * bytesPerFrame + 4));
        }
        else
        {
            bytes.setSize (bytes.getSize() * 6 / 10);
        }

        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // What the file still holds, as decoded, processed as a host would.
        const auto held = read (file);
        const auto present = held.audio.getNumSamples();

        if (c.present > 0)
            ASSERT_EQ (present, c.present);
        else
            ASSERT_TRUE (present > 0 && present < promised) << present;

        RenderJob job (options (c.name, "out.wav"));
        const auto result = job.run();

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        ASSERT_EQ (job.getWarnings().size(), 1);
        EXPECT_TRUE (job.getWarnings()[0].contains ("20000 frames")) << job.getWarnings()[0];
        EXPECT_TRUE (job.getWarnings()[0].contains ("only " + juce::String (present) + " were read")) << job.getWarnings()[0];

        const auto output = read (folder.getChildFile ("out.wav"));
        EXPECT_EQ (firstDifference (output.audio, processDirectly (held.audio, 48000, 512, 0.5f)), -1);
    }
}

TEST_F (RenderJobFiles, AFileWithAHeaderButNoFramesIsAnError)
{
    const auto file = folder.getChildFile ("empty.wav");
    ASSERT_TRUE (write (file, testSignal (1, 1000), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    bytes.setSize (bytes.getSize() - 1000 * 4 + 2);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto result = RenderJob (options ("empty.wav", "out.wav")).run();

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("no audio")) << result.getErrorMessage();
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}

TEST_F (RenderJobFiles, SwitchedOffTheRenderIsTheInputUntouched)
{
    // Overs included: a float file may go beyond full scale, and nothing may limit them.
    auto input = testSignal (2, 20000);
    input.applyGain (4.0f);
    ASSERT_TRUE (write (folder.getChildFile ("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    auto o = options ("in.wav", "out.wav");
    o.effectOn = false;
    o.threshold = 1.0f; // the strongest reduction, were it on
    const auto result = RenderJob (o).run();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    EXPECT_EQ (firstDifference (read (o.output).audio, input), -1);
}

TEST_F (RenderJobFiles, OversGoingIntoAnIntegerFormatAreClippedNotWrappedRound)
{
    juce::AudioBuffer<float> input (1, 4000);

    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, 1.5f * std::sin (static_cast<float> (i) * 0.01f));

    ASSERT_TRUE (write (folder.getChildFile ("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    auto o = options ("in.wav", "out.flac");
    o.effectOn = false;
    ASSERT_TRUE (RenderJob (o).run().wasOk());

    const auto output = read (o.output);
    ASSERT_EQ (output.audio.getNumSamples(), input.getNumSamples());

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto expected = juce::jlimit (-1.0f, 1.0f, input.getSample (0, i));
        ASSERT_NEAR (output.audio.getSample (0, i), expected, 1.0e-6f) << i;
    }
}

TEST_F (RenderJobFiles, ThePictureIsWrittenBesideTheRenderAndOnlyWithIt)
{
    ASSERT_TRUE (write (folder.getChildFile ("in.flac"), testSignal (2, 48000), 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));

    auto o = options ("in.flac", "out.wav");
    o.plot = folder.getChildFile ("plot.png");
    ASSERT_TRUE (RenderJob (o).run().wasOk());

    const auto picture = juce::ImageFileFormat::loadFrom (o.plot);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), RenderPlot::width);
    EXPECT_EQ (picture.getHeight(), RenderPlot::height);

    // A failed render draws nothing.
    auto failing = options ("missing.flac", "out2.wav");
    failing.plot = folder.getChildFile ("plot2.png");
    EXPECT_TRUE (RenderJob (failing).run().failed());
    EXPECT_FALSE (failing.plot.exists());
}
