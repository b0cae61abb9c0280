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
    // Each test gets an empty folder of its own, made in SetUp at the temporary file's path and
    // removed with everything in it in TearDown.
    class RenderJobFiles : public testing::Test
    {
    protected:
        // The TemporaryFile serves only to give a unique path; a folder, not a file, is then
        // created there.
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();

        void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
        void TearDown() override { folder.deleteRecursively(); }

        // Only the input and output are set; the block size, threshold and effect switch keep
        // Options' defaults. The tests that compare against processDirectly (…, 512, 0.5f) rely on
        // those defaults being a block of 512 and a threshold of 0.5.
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
        // Mono runs at 44100 and stereo at 96000, so the check on the output's rate tells a kept
        // rate from a fixed one.
        const int sampleRate = numChannels == 1 ? 44100 : 96000;
        const auto input = testSignal (numChannels, 20000);
        ASSERT_TRUE (write (folder.getChildFile ("in.wav"), input, sampleRate, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

        auto o = options ("in.wav", "out.wav");
        // A block of 300 does not divide 20000 frames: 66 full blocks cover 19800, leaving a last
        // block of 200. The render must match a host handing over that short final block.
        o.blockSize = 300;
        o.threshold = 0.7f;
        double progress = 0.0;
        RenderJob job (o);
        // The callback keeps only the last fraction reported, which must reach exactly 1.0 when
        // the render finishes.
        const auto result = job.run ([&] (double fraction) { progress = fraction; });

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_DOUBLE_EQ (progress, 1.0);
        EXPECT_TRUE (job.getWarnings().isEmpty()) << job.getWarnings().joinIntoString ("\n");

        const auto output = read (o.output);
        EXPECT_EQ (output.sampleRate, sampleRate);
        // A float WAV input with a .wav output name comes out as float WAV, so nothing is lost to
        // an integer format.
        EXPECT_EQ (output.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        // firstDifference gives -1 when no sample differs, so the render must equal the
        // processor's own output exactly.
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
    // The list spans PCM, float, double, extensible, RF64, AIFF, FLAC, Vorbis, Opus, MP3, CAF and
    // W64, each at its own rate and channel count.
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
        // The reference is what libsndfile decodes from the file, not the signal that was written.
        // That way the lossy formats are judged against the samples a host would actually receive.
        const auto held = read (folder.getChildFile (c.name));
        // Codecs need not give back exactly 24000 frames, so only a floor is checked. It makes
        // sure the file decoded to most of its audio before the render is compared.
        ASSERT_GT (held.audio.getNumSamples(), 20000);

        RenderJob job (options (c.name, "out.wav"));
        const auto result = job.run();
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        const auto output = read (folder.getChildFile ("out.wav"));
        EXPECT_EQ (output.sampleRate, c.sampleRate);
        EXPECT_EQ (output.audio.getNumChannels(), c.numChannels);
        // No options are set, so the reference uses the default block of 512 and threshold of 0.5.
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
    // The extension is matched without case, and .aif counts as AIFF. FLAC is written as 24-bit
    // PCM and the others as float. A chosen format overrides the name, even a name with no
    // extension.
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
        // The description the job reports must be the one OutputFormat gives for the format
        // actually written.
        EXPECT_EQ (job.getOutputDescription(), OutputFormat::describe (c.format));

        const auto output = read (o.output);
        EXPECT_EQ (output.format, c.format);
        EXPECT_EQ (output.sampleRate, 48000);
        ASSERT_EQ (output.audio.getNumChannels(), 2);

        // Lossy codecs change the samples; the others hold them exactly, or to 24 bits.
        if (c.tolerance < 0.0f)
            continue;

        // The sample count is only compared here, after the lossy case has been skipped.
        ASSERT_EQ (output.audio.getNumSamples(), expected.getNumSamples());

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_NEAR (output.audio.getSample (channel, i), expected.getSample (channel, i), c.tolerance) << channel << ":" << i;
    }
}

// The same samples stored losslessly in two containers must come out the same, to the bit.
TEST_F (RenderJobFiles, AFlacInputRendersBitForBitAsTheSameSamplesInAWav)
{
    // Both 16- and 24-bit samples are tried, since FLAC stores each at its own width.
    for (const int sampleType : { SF_FORMAT_PCM_16, SF_FORMAT_PCM_24 })
    {
        SCOPED_TRACE (sampleType);
        const auto input = testSignal (2, 30000);
        ASSERT_TRUE (write (folder.getChildFile ("take.flac"), input, 44100, SF_FORMAT_FLAC | sampleType));
        ASSERT_TRUE (write (folder.getChildFile ("take.wav"), input, 44100, SF_FORMAT_WAV | sampleType));

        // Each render gets its own output name, so the second does not replace the first.
        ASSERT_TRUE (RenderJob (options ("take.flac", "from-flac.wav")).run().wasOk());
        ASSERT_TRUE (RenderJob (options ("take.wav", "from-wav.wav")).run().wasOk());

        const auto fromFlac = read (folder.getChildFile ("from-flac.wav"));
        const auto fromWav = read (folder.getChildFile ("from-wav.wav"));
        ASSERT_EQ (fromFlac.audio.getNumSamples(), 30000);
        EXPECT_EQ (firstDifference (fromFlac.audio, fromWav.audio), -1);
        // Beyond equal samples, the two whole files must match byte for byte, header included.
        EXPECT_TRUE (folder.getChildFile ("from-flac.wav").hasIdenticalContentTo (folder.getChildFile ("from-wav.wav")));

        // Nothing in the file says when it was written (libsndfile's PEAK chunk would), so the
        // same render makes the same bytes whenever it runs.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile ("from-flac.wav").loadFileAsData (bytes));
        const auto* begin = static_cast<const char*> (bytes.getData());
        const char peak[] = "PEAK";
        // std::search returns the end pointer when the tag never occurs, so equality with the end
        // means no PEAK chunk.
        EXPECT_EQ (std::search (begin, begin + bytes.getSize(), peak, peak + 4), begin + bytes.getSize());
    }
}

TEST_F (RenderJobFiles, FailuresExplainThemselvesAndLeaveTheOutputAlone)
{
    const auto existingOutput = folder.getChildFile ("out.wav");
    // This text file stands where each failing case would write, so a failure that touched it
    // would show.
    ASSERT_TRUE (existingOutput.replaceWithText ("an earlier result"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("these are not samples"));
    // Three channels are refused; only mono and stereo are accepted in the other tests.
    ASSERT_TRUE (write (folder.getChildFile ("surround.wav"), testSignal (3, 100), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // A mono file at 44100 is used so that writing it as Opus fails on the sample rate.
    ASSERT_TRUE (write (folder.getChildFile ("at44k.wav"), testSignal (1, 1000), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE (folder.getChildFile ("a-folder").createDirectory());

    struct Case
    {
        const char* input;
        const char* output;
        const char* chosen;
        const char* expectedMessage;
    };
    // Each case fails at a different stage: a missing input, a folder as input, a file that is not
    // audio, too many channels, an unknown extension, a rate the codec refuses, and a folder that
    // does not exist.
    const Case cases[] = {
        { "missing.wav", "out.wav", nullptr, "no such file" },
        { "a-folder", "out.wav", nullptr, "it is a folder, not a sound file" },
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
        // The earlier output must survive each failure untouched.
        EXPECT_EQ (existingOutput.loadFileAsString(), "an earlier result");
    }

    // The 4 files are out.wav, notes.txt, surround.wav and at44k.wav. a-folder is a folder, so
    // findFiles does not count it, and any fifth file would be a temporary file left behind.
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
            // 2 channels × 3 bytes per 24-bit sample gives 6 bytes per frame.
            constexpr int bytesPerFrame = 2 * 3;
            // The header is what remains after the 20000 × 6 = 120000 audio bytes. This assumes
            // the writer puts nothing after the audio.
            const auto headerSize = bytes.getSize() - static_cast<size_t> (promised * bytesPerFrame);
            // The cut keeps 12345 whole frames plus 4 bytes of the next one: 74074 audio bytes,
            // ending part-way through frame 12345.
            bytes.setSize (headerSize + static_cast<size_t> (c.present * bytesPerFrame + 4));
        }
        else
        {
            // FLAC frames are compressed, so the file is cut to 60% of its bytes and the surviving
            // frame count is learned by decoding.
            bytes.setSize (bytes.getSize() * 6 / 10);
        }

        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // What the file still holds, as decoded, processed as a host would.
        const auto held = read (file);
        // What libsndfile still decodes is the reference for both the count in the warning and the
        // rendered samples.
        const auto present = held.audio.getNumSamples();

        if (c.present > 0)
            ASSERT_EQ (present, c.present);
        else
            ASSERT_TRUE (present > 0 && present < promised) << present;

        RenderJob job (options (c.name, "out.wav"));
        const auto result = job.run();

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        ASSERT_EQ (job.getWarnings().size(), 1);
        // The warning gives the frame count the header promised and the count actually read.
        EXPECT_TRUE (job.getWarnings()[0].contains ("20000 frames")) << job.getWarnings()[0];
        EXPECT_TRUE (job.getWarnings()[0].contains ("only " + juce::String (present) + " were read")) << job.getWarnings()[0];

        const auto output = read (folder.getChildFile ("out.wav"));
        EXPECT_EQ (firstDifference (output.audio, processDirectly (held.audio, 48000, 512, 0.5f)), -1);
    }
}

TEST_F (RenderJobFiles, AFileWithAHeaderButNoFramesIsAnError)
{
    const auto file = folder.getChildFile ("empty.wav");
    // 1000 mono float frames take 1000 × 4 = 4000 bytes of audio.
    ASSERT_TRUE (write (file, testSignal (1, 1000), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Removing those 4000 bytes and keeping 2 leaves less than one 4-byte frame, so not a single
    // whole frame remains.
    bytes.setSize (bytes.getSize() - 1000 * 4 + 2);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto result = RenderJob (options ("empty.wav", "out.wav")).run();

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("no audio")) << result.getErrorMessage();
    // A render that fails for want of audio must not create an output file.
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}

namespace
{
    /** Where a chunk's tag starts in a WAV file's bytes. */
    size_t findChunk (const juce::MemoryBlock& bytes, const char* tag)
    {
        const auto* begin = static_cast<const char*> (bytes.getData());
        // The search starts at byte 12, past the RIFF tag, the RIFF size and the WAVE tag. It
        // returns the buffer's size when the tag is absent, which the callers check with
        // ASSERT_LT.
        return static_cast<size_t> (std::search (begin + 12, begin + bytes.getSize(), tag, tag + 4) - begin);
    }

    template <typename Integer>
    void putLittleEndian (juce::MemoryBlock& bytes, size_t offset, Integer value)
    {
        // Bytes are written least significant first. The value is widened to 64 bits before
        // shifting, so the shift stays within range for any integer up to 8 bytes.
        for (size_t i = 0; i < sizeof (Integer); ++i)
            bytes[offset + i] = static_cast<char> ((static_cast<juce::uint64> (value) >> (8 * i)) & 0xff);
    }
}

// The header a recorder writes before the audio and never finishes when it crashes: the RIFF and
// data sizes (or RF64's 64-bit ones) still 0. The audio after it is rendered, with one warning;
// a header with nothing after it, or a finished file with an empty data chunk, holds none.
TEST_F (RenderJobFiles, AWaveWhoseHeaderWasNeverFinishedIsRenderedAsFarAsItGoes)
{
    struct Case
    {
        const char* name;
        int format;
        int numChannels;
        int frames;     // written, before the header is undone
        int framesHeld; // 0: the file holds no audio
        enum
        {
            zeroSizes,
            zeroSizesNothingAfter,
            finishedButEmpty
        } damage;
    };
    // The three zeroSizes cases keep all their frames. header-only.wav loses its audio, and
    // empty-then-list.wav has a finished header whose only later chunk is text, so neither holds
    // audio.
    const Case cases[] = {
        { "pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 3 * 48000, 3 * 48000, Case::zeroSizes },
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 30000, 30000, Case::zeroSizes },
        { "rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 2, 30000, 30000, Case::zeroSizes },
        { "header-only.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 0, 0, Case::zeroSizesNothingAfter },
        { "empty-then-list.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 0, 0, Case::finishedButEmpty },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        // At least one frame is written so that the file has a data chunk to find; the cases with
        // 0 frames cut it away below.
        const auto input = testSignal (c.numChannels, std::max (c.frames, 1));
        ASSERT_TRUE (write (file, input, 48000, c.format));
        // The samples are read before the header is damaged, giving the frames that rendering the
        // damaged file must reproduce.
        const auto held = read (file);

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto data = findChunk (bytes, "data");
        // findChunk returns the size when no data chunk exists, so this check stops the offsets
        // below from running past the buffer.
        ASSERT_LT (data, bytes.getSize());

        if (c.damage == Case::finishedButEmpty)
        {
            // An empty data chunk, then a chunk of text the RIFF size covers: not audio.
            bytes.setSize (data + 8);
            putLittleEndian<juce::uint32> (bytes, data + 4, 0);
            bytes.append ("LIST\x10\0\0\0INFOICMT\x04\0\0\0hum\0", 24);
            // The RIFF size is the whole file minus its first 8 bytes, the RIFF tag and this size
            // field, so the appended chunk is covered by a finished header.
            putLittleEndian<juce::uint32> (bytes, 4, static_cast<juce::uint32> (bytes.getSize() - 8));
        }
        else if ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64)
        {
            const auto ds64 = findChunk (bytes, "ds64");
            ASSERT_LT (ds64, data);
            // In RF64 the real sizes live in ds64: the 64-bit RIFF size follows the ds64 tag and
            // its 4-byte size, and the 64-bit data size follows that.
            putLittleEndian<juce::int64> (bytes, ds64 + 8, 0);
            putLittleEndian<juce::int64> (bytes, ds64 + 16, 0);
        }
        else
        {
            // Offset 4 holds the RIFF size, and data + 4 the data chunk's size; both are zeroed as
            // an unfinished recording leaves them.
            putLittleEndian<juce::uint32> (bytes, 4, 0);
            putLittleEndian<juce::uint32> (bytes, data + 4, 0);

            if (c.damage == Case::zeroSizesNothingAfter)
                bytes.setSize (data + 8);
        }

        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // Each case writes its own output name, so a stray file left by one case cannot pass for
        // another's output.
        const auto output = juce::String ("out-") + c.name;
        RenderJob job (options (c.name, output));
        const auto result = job.run();

        // A file that holds no audio must fail with its own message and leave no output behind.
        if (c.framesHeld == 0)
        {
            EXPECT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().contains ("holds no audio")) << result.getErrorMessage();
            EXPECT_FALSE (folder.getChildFile (output).exists());
            continue;
        }

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        ASSERT_EQ (job.getWarnings().size(), 1) << job.getWarnings().joinIntoString ("\n");
        EXPECT_TRUE (job.getWarnings()[0].contains ("never finished")) << job.getWarnings()[0];
        EXPECT_TRUE (job.getWarnings()[0].contains ("rendered the " + juce::String (c.framesHeld) + " frames")) << job.getWarnings()[0];

        // held was read before the header was damaged, so its length must equal the frames the job
        // reports rendering.
        ASSERT_EQ (held.audio.getNumSamples(), c.framesHeld);
        EXPECT_EQ (firstDifference (read (folder.getChildFile (output)).audio, processDirectly (held.audio, 48000, 512, 0.5f)), -1);
    }
}

TEST_F (RenderJobFiles, SwitchedOffTheRenderIsTheInputUntouched)
{
    // Overs included: a float file may go beyond full scale, and nothing may limit them.
    auto input = testSignal (2, 20000);
    // A gain of 4 pushes many samples past full scale, which a float WAV keeps.
    input.applyGain (4.0f);
    ASSERT_TRUE (write (folder.getChildFile ("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    auto o = options ("in.wav", "out.wav");
    o.effectOn = false;
    // With the effect off, even the strongest setting must not change a sample.
    o.threshold = 1.0f; // the strongest reduction, were it on
    RenderJob job (o);
    const auto result = job.run();
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    // Equality with the input itself, overs included, shows that nothing in the off path limits or
    // alters samples.
    EXPECT_EQ (firstDifference (read (o.output).audio, input), -1);
    EXPECT_TRUE (job.getWarnings().isEmpty()) << "a float output clips nothing: " << job.getWarnings().joinIntoString ("\n");
}

TEST_F (RenderJobFiles, OversGoingIntoAnIntegerFormatAreClippedNotWrappedRound)
{
    juce::AudioBuffer<float> input (1, 4000);

    // An amplitude of 1.5 exceeds full scale wherever |sin| > 2/3. Over 4000 samples at 0.01 rad
    // each, that is a little under half the samples, well over the floor of 1000 checked below.
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, 1.5f * std::sin (static_cast<float> (i) * 0.01f));

    ASSERT_TRUE (write (folder.getChildFile ("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    // FLAC is written as 24-bit integers, so samples past full scale must be clipped there.
    auto o = options ("in.wav", "out.flac");
    o.effectOn = false;
    RenderJob job (o);
    ASSERT_TRUE (job.run().wasOk());

    // Said in one line, with how many.
    const auto overs = std::count_if (input.getReadPointer (0), input.getReadPointer (0) + input.getNumSamples(),
                                      [] (float sample) { return std::abs (sample) > 1.0f; });
    ASSERT_GT (overs, 1000);
    ASSERT_EQ (job.getWarnings().size(), 1) << job.getWarnings().joinIntoString ("\n");
    // The warning starts with the exact count of clipped samples.
    EXPECT_TRUE (job.getWarnings()[0].startsWith (juce::String (overs) + " samples beyond full scale clipped")) << job.getWarnings()[0];
    // The warning also names the format, 24-bit FLAC, that forced the clip.
    EXPECT_TRUE (job.getWarnings()[0].contains ("24-bit FLAC")) << job.getWarnings()[0];

    const auto output = read (o.output);
    ASSERT_EQ (output.audio.getNumSamples(), input.getNumSamples());

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // Each output sample must be the input clamped to ±1. The tolerance allows only for 24-bit
        // rounding, so a wrapped sample would fail.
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
    // The picture has the fixed size that RenderPlot declares.
    EXPECT_EQ (picture.getWidth(), RenderPlot::width);
    EXPECT_EQ (picture.getHeight(), RenderPlot::height);

    // A failed render draws nothing.
    auto failing = options ("missing.flac", "out2.wav");
    failing.plot = folder.getChildFile ("plot2.png");
    EXPECT_TRUE (RenderJob (failing).run().failed());
    // When the input is missing, the picture is not drawn either.
    EXPECT_FALSE (failing.plot.exists());
}

// Samples finer than the processor's 32-bit float lose their last bits on the way in: said once,
// in one line, for those files only.
TEST_F (RenderJobFiles, InputsFinerThanFloatAreSaidToLosePrecisionOnce)
{
    struct Case
    {
        const char* name;
        int format;
        bool finer;
    };
    // 32-bit PCM and double in WAV or AIFF hold more than a float keeps. 24-bit PCM, float and
    // 24-bit FLAC do not, and must give no warning.
    const Case cases[] = {
        { "pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, true },
        { "double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, true },
        { "double.aiff", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE, true },
        { "pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, false },
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, false },
        { "pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (write (folder.getChildFile (c.name), testSignal (2, 40000), 48000, c.format));

        auto o = options (c.name, "out.wav");
        // 40000 frames in blocks of 64 make 625 blocks, so a single warning shows it is not raised
        // per block.
        o.blockSize = 64;
        RenderJob job (o);
        ASSERT_TRUE (job.run().wasOk());

        if (! c.finer)
        {
            EXPECT_TRUE (job.getWarnings().isEmpty()) << job.getWarnings().joinIntoString ("\n");
            continue;
        }

        ASSERT_EQ (job.getWarnings().size(), 1) << job.getWarnings().joinIntoString ("\n");
        EXPECT_TRUE (job.getWarnings()[0].contains (c.name)) << job.getWarnings()[0];
        // The warning names the file and says 24 bits are kept, the float's precision.
        EXPECT_TRUE (job.getWarnings()[0].contains ("keeps 24 bits")) << job.getWarnings()[0];
    }
}

// The largest block the command line takes is a block a host may hand over: the render is what
// the processor makes of blocks that long.
TEST_F (RenderJobFiles, TheLargestBlockRendersAsAHostWouldProcessIt)
{
    // 150000 frames in blocks of 65536 give two full blocks and a last one of 150000 − 131072 =
    // 18928.
    const auto input = testSignal (2, 150000);
    ASSERT_TRUE (write (folder.getChildFile ("in.wav"), input, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    auto o = options ("in.wav", "out.wav");
    o.blockSize = 65536;
    ASSERT_TRUE (RenderJob (o).run().wasOk());

    EXPECT_EQ (firstDifference (read (o.output).audio, processDirectly (input, 48000, 65536, 0.5f)), -1);
}

// What a file says besides its audio goes with it, wherever the output's format has a place for
// it: the strings, the cue markers and a broadcast WAV's description and time reference.
TEST_F (RenderJobFiles, TheOutputCarriesTheInputsTitleMarkersAndTheRest)
{
    const std::pair<int, const char*> strings[] = {
        { SF_STR_TITLE, "Take 3" },
        { SF_STR_ARTIST, "The Quiet Ones" },
        { SF_STR_COMMENT, "amp on 4, bridge pickup" },
        { SF_STR_COPYRIGHT, "(c) 2026" },
        { SF_STR_DATE, "2026-12-13" },
        { SF_STR_GENRE, "Blues" },
    };
    const juce::uint32 cueFrames[] = { 1000, 7000, 15000 };

    {
        // The input is written through libsndfile directly, so the strings, cue markers and
        // broadcast info go into it along with the audio.
        SF_INFO info {};
        info.samplerate = 48000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        auto* handle = sf_open (folder.getChildFile ("in.wav").getFullPathName().toRawUTF8(), SFM_WRITE, &info);
        ASSERT_NE (handle, nullptr);

        for (const auto& [type, text] : strings)
            ASSERT_EQ (sf_set_string (handle, type, text), 0) << text;

        SF_CUES cues {};
        cues.cue_count = 3;

        for (juce::uint32 i = 0; i < 3; ++i)
        {
            auto& cue = cues.cue_points[i];
            // Cue indices start at 1; position and sample_offset both hold the marker's frame.
            cue.indx = static_cast<int32_t> (i + 1);
            cue.position = cue.sample_offset = cueFrames[i];
            cue.fcc_chunk = 0x61746164; // "data"
        }

        // Each libsndfile call is checked, so a setup that failed cannot pass for metadata the
        // render dropped.
        ASSERT_EQ (sf_command (handle, SFC_SET_CUE, &cues, sizeof (cues)), SF_TRUE);

        SF_BROADCAST_INFO broadcast {};
        std::strcpy (broadcast.description, "Stage left, second set");
        std::strcpy (broadcast.originator, "Field recorder");
        broadcast.time_reference_low = 123456789;
        ASSERT_EQ (sf_command (handle, SFC_SET_BROADCAST_INFO, &broadcast, sizeof (broadcast)), SF_TRUE);

        const auto audio = testSignal (2, 20000);
        // libsndfile takes frames interleaved, each frame's channels side by side: sample i of
        // channel c goes at i × 2 + c.
        std::vector<float> interleaved (40000);

        for (int i = 0; i < 20000; ++i)
            for (int channel = 0; channel < 2; ++channel)
                interleaved[static_cast<size_t> (i * 2 + channel)] = audio.getSample (channel, i);

        // sf_writef_float counts frames, not samples, so 20000 frames of 2 channels each are
        // expected.
        ASSERT_EQ (sf_writef_float (handle, interleaved.data(), 20000), 20000);
        ASSERT_EQ (sf_close (handle), 0);
    }

    // Where each format keeps them, as libsndfile writes it: an AIFF has no date or genre, and
    // FLAC, Ogg and CAF have no markers.
    struct Case
    {
        const char* output;
        std::vector<int> stringsLacking;
        bool cues, broadcast;
    };
    // Each case records which strings, markers and broadcast data its format keeps, as libsndfile
    // writes them.
    const Case cases[] = {
        { "out.wav", {}, true, true },
        { "out.aiff", { SF_STR_DATE, SF_STR_GENRE }, true, false },
        { "out.flac", {}, false, false },
        { "out.ogg", {}, false, false },
        { "out.caf", {}, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        RenderJob job (options ("in.wav", c.output));
        const auto result = job.run();
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        SF_INFO info {};
        auto* handle = sf_open (folder.getChildFile (c.output).getFullPathName().toRawUTF8(), SFM_READ, &info);
        ASSERT_NE (handle, nullptr);

        for (const auto& [type, text] : strings)
        {
            // Only the strings the format keeps are compared; those listed as lacking are not
            // checked.
            if (std::find (c.stringsLacking.begin(), c.stringsLacking.end(), type) == c.stringsLacking.end())
            {
                EXPECT_STREQ (sf_get_string (handle, type), text);
            }
        }

        SF_CUES cues {};
        // A call that succeeds with a count of 0 is taken as no markers, so a format without cues
        // must report neither.
        const auto hasCues = sf_command (handle, SFC_GET_CUE, &cues, sizeof (cues)) == SF_TRUE;
        EXPECT_EQ (hasCues && cues.cue_count > 0, c.cues);

        if (c.cues)
        {
            ASSERT_EQ (cues.cue_count, 3u);

            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ (cues.cue_points[i].sample_offset, cueFrames[i]) << i;
        }

        SF_BROADCAST_INFO broadcast {};
        // Only the WAV output may carry broadcast data, and there its description, originator and
        // time reference must match the input's.
        EXPECT_EQ (sf_command (handle, SFC_GET_BROADCAST_INFO, &broadcast, sizeof (broadcast)) == SF_TRUE, c.broadcast);

        if (c.broadcast)
        {
            EXPECT_STREQ (broadcast.description, "Stage left, second set");
            EXPECT_STREQ (broadcast.originator, "Field recorder");
            EXPECT_EQ (broadcast.time_reference_low, 123456789u);
        }

        // The handle is closed before the next case renders its own output.
        sf_close (handle);
    }
}
