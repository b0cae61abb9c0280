// No render destroys a file the user keeps: names are compared as files (symbolic and hard
// links, linked folders), and a folder or a read-only file at a target is refused, for the whole
// batch on the command line and again by each job as it runs.

#include "RenderCommandLine.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace testfiles;

namespace
{
    class RenderFileClash : public testing::Test
    {
    protected:
        juce::TemporaryFile folderName;
        juce::File folder = folderName.getFile();

        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

        void SetUp() override
        {
            ASSERT_TRUE (folder.createDirectory());
            ASSERT_TRUE (write (file ("take.wav"), testSignal (1, 5000), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
            ASSERT_TRUE (write (file ("second.wav"), testSignal (1, 5000), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
            ASSERT_TRUE (file ("take.wav").createSymbolicLink (file ("link.wav"), true));
            ASSERT_TRUE (file ("take.wav").createSymbolicLink (file ("link.png"), true));
            ASSERT_EQ (::link (path ("take.wav").c_str(), path ("hard.wav").c_str()), 0);
            ASSERT_TRUE (folder.createSymbolicLink (file ("linked"), true));
            ASSERT_TRUE (file ("empty").createDirectory());
            ASSERT_TRUE (file ("folder.png").createDirectory());
            ASSERT_TRUE (file ("kept.wav").replaceWithText ("an earlier render"));
            ASSERT_EQ (::chmod (path ("kept.wav").c_str(), 0444), 0);
            ASSERT_TRUE (file ("out").createDirectory());
            ASSERT_TRUE (write (file ("out/take.wav"), testSignal (1, 100), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
            ASSERT_TRUE (file ("take.wav").loadFileAsData (original));

            // The command line takes names from the working folder, as a user's shell gives them.
            ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());
        }

        void TearDown() override
        {
            previousWorkingFolder.setAsCurrentWorkingDirectory();
            ::chmod (path ("kept.wav").c_str(), 0644);
            folder.deleteRecursively();
        }

        std::string path (const juce::String& name) const { return file (name).getFullPathName().toStdString(); }

        /** Everything as the set-up left it. */
        void expectNothingChanged() const
        {
            juce::MemoryBlock take;
            EXPECT_TRUE (file ("take.wav").loadFileAsData (take) && take == original);
            EXPECT_TRUE (file ("link.wav").isSymbolicLink());
            EXPECT_TRUE (file ("empty").isDirectory());
            EXPECT_TRUE (file ("folder.png").isDirectory());
            EXPECT_EQ (file ("kept.wav").loadFileAsString(), "an earlier render");
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 10) << "nothing was added";
        }

        juce::MemoryBlock original;
        const juce::File previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
    };
}

TEST_F (RenderFileClash, TheCommandLineRefusesAnyFileItWouldDestroy)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* expectedMessage;
    };
    const Case cases[] = {
        // An output that is the input under another name.
        { { "link.wav", "take.wav" }, "would replace its own input" },
        { { "take.wav", "link.wav" }, "would replace its own input" },
        { { "hard.wav", "take.wav" }, "would replace its own input" },
        { { "take.wav", "linked/take.wav" }, "would replace its own input" },
        { { "take.wav", "second.wav", "--out-dir", "linked" }, "would replace its own input" },
        { { "second.wav", "link.wav", "--out-dir", "linked" }, "would replace its own input" },
        // An output that is another file's input, across the batch.
        { { "take.wav", "out/take.wav", "--out-dir", "out" }, "would replace the input" },
        // The picture naming an input or the output, also before either exists.
        { { "take.wav", "picture.png", "--format", "wav", "--plot", "picture.png" }, "would replace the output" },
        { { "take.wav", "linked/picture.png", "--format", "wav", "--plot", "picture.png" }, "would replace the output" },
        { { "take.wav", "fresh.wav", "--plot", "link.png" }, "would replace the input" },
        // A folder or a read-only file where a file would go.
        { { "take.wav", "empty" }, "is a folder" },
        { { "take.wav", "linked/empty" }, "is a folder" },
        { { "take.wav", "fresh.wav", "--plot", "folder.png" }, "is a folder" },
        { { "take.wav", "kept.wav" }, "read-only" },
        { { "take.wav", "linked/kept.wav" }, "read-only" },
    };

    for (const auto& c : cases)
    {
        const auto command = c.arguments.joinIntoString (" ");
        juce::String error;
        EXPECT_FALSE (RenderCommandLine::parse (c.arguments, error).has_value()) << command;
        EXPECT_TRUE (error.contains (c.expectedMessage)) << command << ": " << error;
    }

    // A link may be read from, and a file that is no input may be replaced.
    const juce::StringArray accepted[] = {
        { "link.wav", "fresh.wav" },
        { "take.wav", "fresh.wav", "--plot", "fresh.png" },
        { "take.wav", "second.wav", "--out-dir", "out" },
        { "take.wav", "link.wav", "--out-dir", "empty" },
    };

    for (const auto& arguments : accepted)
    {
        juce::String error;
        EXPECT_TRUE (RenderCommandLine::parse (arguments, error).has_value()) << arguments.joinIntoString (" ") << ": " << error;
    }

    expectNothingChanged();
}

// A job run on its own (as the batch runs them) refuses the same, and looks again before it
// puts its files in place: what stands there may have changed while it rendered.
TEST_F (RenderFileClash, AJobRefusesTheSameBeforeAndAfterItRenders)
{
    const auto job = [this] (const char* input, const char* output, const char* plot = nullptr) {
        RenderJob::Options o;
        o.input = file (input);
        o.output = file (output);
        o.plot = plot != nullptr ? file (plot) : juce::File();
        return o;
    };

    struct Case
    {
        RenderJob::Options options;
        const char* expectedMessage;
    };
    const Case before[] = {
        { job ("link.wav", "take.wav"), "would replace its own input" },
        { job ("take.wav", "hard.wav"), "would replace its own input" },
        { job ("take.wav", "linked/take.wav"), "would replace its own input" },
        { job ("take.wav", "fresh.wav", "link.png"), "would replace the input" },
        { job ("take.wav", "empty"), "is a folder" },
        { job ("take.wav", "kept.wav"), "read-only" },
    };

    for (const auto& c : before)
    {
        const auto result = RenderJob (c.options).run();
        EXPECT_TRUE (result.failed()) << c.options.output.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().contains (c.expectedMessage)) << result.getErrorMessage();
    }

    expectNothingChanged();

    // A folder, or a read-only file, appears at the target while the file renders.
    const std::function<void (const juce::File&)> appear[] = {
        [] (const juce::File& target) { target.createDirectory(); },
        [] (const juce::File& target) {
            target.replaceWithText ("made meanwhile");
            ::chmod (target.getFullPathName().toRawUTF8(), 0444);
        },
    };

    for (const auto& makeAppear : appear)
        for (const auto* target : { "late.wav", "late.png" })
        {
            SCOPED_TRACE (target);
            const auto options = job ("take.wav", "late.wav", "late.png");
            RenderJob renderJob (options);
            const auto result = renderJob.run ([&] (double) {
                if (! file (target).exists())
                    makeAppear (file (target));
            });

            EXPECT_TRUE (result.failed());
            EXPECT_TRUE (file (target).isDirectory() || file (target).loadFileAsString() == "made meanwhile");
            ::chmod (path (target).c_str(), 0644);
            file (target).deleteRecursively();
            file (target).deleteFile();
            EXPECT_FALSE (file (juce::String (target) == "late.wav" ? "late.png" : "late.wav").exists()) << "half of a render was put in place";
        }

    expectNothingChanged();
}
