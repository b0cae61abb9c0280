// The renderer's command line: one input and its output, or several inputs into a folder.

#include "RenderCommandLine.h"

#include <gtest/gtest.h>

TEST (RenderCommandLine, ReadsFilesAndOptions)
{
    juce::String error;
    // The options sit before, between and after the two file names, so the parser must read names
    // and options in any order. The first bare name is the input and the second is the output.
    const auto request = RenderCommandLine::parse ({ "in.wav", "--threshold", "0.25", "out.flac", "--off", "--block", "64",
                                                     "--format", "AIFF", "--plot", "picture.png" },
                                                   error);

    ASSERT_TRUE (request.has_value()) << error;
    EXPECT_EQ (request->action, RenderCommandLine::Action::render);
    // With no --out-dir, the output folder stays a default juce::File, which is how a single-file
    // request tells itself apart from a batch.
    EXPECT_EQ (request->outputFolder, juce::File());
    ASSERT_EQ (request->jobs.size(), 1u);

    const auto& job = request->jobs.front();
    EXPECT_EQ (job.input.getFileName(), "in.wav");
    EXPECT_EQ (job.output.getFileName(), "out.flac");
    EXPECT_FLOAT_EQ (job.threshold, 0.25f);
    EXPECT_FALSE (job.effectOn);
    EXPECT_EQ (job.blockSize, 64);
    ASSERT_TRUE (job.format.has_value());
    // The format was given as AIFF and comes back as aiff, so --format names are matched without
    // regard to case.
    EXPECT_EQ (job.format->getName(), "aiff");
    // A relative --plot name is resolved against the working folder at parse time, so the job gets
    // a full path.
    EXPECT_EQ (job.plot, juce::File::getCurrentWorkingDirectory().getChildFile ("picture.png"));
}

TEST (RenderCommandLine, SeveralInputsGoIntoTheFolderEachNamedAfterItself)
{
    struct Case
    {
        juce::StringArray arguments;
        juce::StringArray expectedOutputs;
    };
    // Each output keeps only its input's file name. Folders such as a/ and b/ are dropped, and
    // --format replaces the extension, so take2.aiff with --format flac becomes take2.flac. A
    // single input with --out-dir is also a valid batch.
    const Case cases[] = {
        { { "a/take1.wav", "b/take2.flac", "--out-dir", "clean" }, { "take1.wav", "take2.flac" } },
        { { "--out-dir", "clean", "take1.wav", "take2.aiff", "--format", "flac" }, { "take1.flac", "take2.flac" } },
        { { "--out-dir", "clean", "only.ogg" }, { "only.ogg" } },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto request = RenderCommandLine::parse (c.arguments, error);

        ASSERT_TRUE (request.has_value()) << error;
        // A relative --out-dir is resolved against the working folder, as --plot is.
        EXPECT_EQ (request->outputFolder, juce::File::getCurrentWorkingDirectory().getChildFile ("clean"));
        // StringArray::size() is an int, so it is cast to match the vector's size_t.
        ASSERT_EQ (request->jobs.size(), static_cast<size_t> (c.expectedOutputs.size()));

        for (size_t i = 0; i < request->jobs.size(); ++i)
            EXPECT_EQ (request->jobs[i].output, request->outputFolder.getChildFile (c.expectedOutputs[static_cast<int> (i)]));
    }
}

TEST (RenderCommandLine, TheBlockSizeRunsFromOneTo65536)
{
    // "065536" has a leading zero but is still read as decimal 65536, not as octal. Both ends of
    // the range, 1 and 65536, are accepted.
    for (const auto* size : { "1", "65536", "065536" })
    {
        juce::String error;
        const auto request = RenderCommandLine::parse ({ "in.wav", "out.wav", "--block", size }, error);
        ASSERT_TRUE (request.has_value()) << size << ": " << error;
        // getIntValue also reads "065536" as 65536, so each case checks the block size the parser
        // actually kept.
        EXPECT_EQ (request->jobs.front().blockSize, juce::String (size).getIntValue());
    }

    // The help text states the upper bound that the parser enforces.
    EXPECT_TRUE (RenderCommandLine::help().contains ("at most 65536"));
}

TEST (RenderCommandLine, HelpAndVersionAnswerWhateverElseIsGiven)
{
    juce::String error;
    // --help wins even though only an input is given, a line that RefusesBadCommandLines shows is
    // otherwise an error.
    EXPECT_EQ (RenderCommandLine::parse ({ "in.wav", "--help" }, error)->action, RenderCommandLine::Action::showHelp);
    EXPECT_EQ (RenderCommandLine::parse ({ "-h" }, error)->action, RenderCommandLine::Action::showHelp);
    // --version wins beside --loud, which on its own would be refused as an unknown option.
    EXPECT_EQ (RenderCommandLine::parse ({ "--version", "--loud" }, error)->action, RenderCommandLine::Action::showVersion);

    // The version line begins with the tool's name and the plugin's version macro, then names
    // libsndfile in parentheses.
    EXPECT_TRUE (RenderCommandLine::version().startsWith (juce::String ("stillwave-render ") + JucePlugin_VersionString + " (libsndfile"))
        << RenderCommandLine::version();

    const auto help = RenderCommandLine::help();

    // Each option and each output format must be named in the help, some in both upper and lower
    // case.
    for (const char* expected : { "--threshold", "--off", "--block", "--format", "--out-dir", "--plot", "--version", "FLAC", "flac", "aiff", "ogg" })
        EXPECT_TRUE (help.contains (expected)) << expected;
}

TEST (RenderCommandLine, RefusesBadCommandLines)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* expectedMessage;
    };
    // The threshold must lie between 0 and 1 and be a number; "nan" is refused too. The block size
    // must be a whole number from 1 to 65536. --plot needs a .png name and only one input. The
    // last four cases refuse outputs that land on their own input or on each other. For example,
    // take.wav and take.flac with --format wav would both become clean/take.wav.
    const Case cases[] = {
        { { "in.wav" }, "an input and an output" },
        { { "in.wav", "out.wav", "extra.wav" }, "--out-dir" },
        { { "in.wav", "out.wav", "--threshold", "1.5" }, "threshold" },
        { { "in.wav", "out.wav", "--threshold", "-0.1" }, "threshold" },
        { { "in.wav", "out.wav", "--threshold", "half" }, "threshold" },
        { { "in.wav", "out.wav", "--threshold", "nan" }, "threshold" },
        { { "in.wav", "out.wav", "--threshold" }, "threshold" },
        { { "in.wav", "out.wav", "--block", "0" }, "block size" },
        { { "in.wav", "out.wav", "--block", "12x" }, "block size" },
        { { "in.wav", "out.wav", "--block", "65537" }, "block size" },
        { { "in.wav", "out.wav", "--block", "1000000" }, "block size" },
        { { "in.wav", "out.wav", "--loud" }, "unknown option --loud" },
        { { "in.wav", "out.wav", "--format", "cassette" }, "--format takes one of" },
        { { "in.wav", "out.wav", "--format" }, "--format takes one of" },
        { { "in.wav", "out.wav", "--plot", "picture.jpg" }, ".png" },
        { { "in.wav", "out.wav", "--plot" }, ".png" },
        { { "--out-dir" }, "--out-dir needs a folder" },
        { { "--out-dir", "clean" }, "at least one input" },
        { { "a.wav", "b.wav", "--out-dir", "clean", "--plot", "p.png" }, "single input" },
        { { "take.wav", "take.wav" }, "would replace its own input" },
        { { "take.wav", "--out-dir", "." }, "would replace its own input" },
        { { "a/take.wav", "b/take.wav", "--out-dir", "clean" }, "would both be written to" },
        { { "take.wav", "take.flac", "--out-dir", "clean", "--format", "wav" }, "would both be written to" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        // Each failure is labelled with its command line, so the case that failed can be seen.
        EXPECT_FALSE (RenderCommandLine::parse (c.arguments, error).has_value()) << c.arguments.joinIntoString (" ");
        // Only a fragment of the message is checked, so its wording around that fragment may
        // change.
        EXPECT_TRUE (error.contains (c.expectedMessage)) << c.arguments.joinIntoString (" ") << ": " << error;
    }
}

// Names are UTF-8; a name holding other bytes could be neither found nor made, and is refused
// with its bytes shown rather than as a file of no known format.
TEST (RenderCommandLine, ANameThatIsNotUtf8IsRefusedSayingSo)
{
    {
        // The argc/argv overload takes raw bytes, as a shell passes them. That lets a name hold
        // bytes that are not valid UTF-8.
        const char* argv[] = { "stillwave-render", "in.wav", "caf\xe9.wav" };
        juce::String error;
        EXPECT_FALSE (RenderCommandLine::parse (3, argv, error).has_value());
        // The refused byte is shown escaped, as \x and hex digits, so the message itself stays
        // printable.
        EXPECT_TRUE (error.contains ("caf\\xe9.wav")) << error;
        EXPECT_TRUE (error.contains ("not UTF-8")) << error;
    }

    // Sequences that look like UTF-8 but are not: a lone continuation byte, a cut sequence, an
    // overlong form and a surrogate.
    for (const char* name : { "a\x80.wav", "a\xc3.wav", "a\xc0\xaf.wav", "a\xed\xa0\x80.wav" })
    {
        const char* argv[] = { "stillwave-render", name, "out.wav" };
        juce::String error;
        EXPECT_FALSE (RenderCommandLine::parse (3, argv, error).has_value()) << name;
        EXPECT_TRUE (error.contains ("not UTF-8")) << error;
    }

    // Valid multi-byte UTF-8 names are accepted as input and output, and the options after them
    // are still read.
    const char* argv[] = { "stillwave-render", "caf\xc3\xa9.wav", "\xe6\xbc\xa2\xf0\x9f\x8e\xb8.flac", "--threshold", "0.3" };
    juce::String error;
    const auto request = RenderCommandLine::parse (5, argv, error);
    ASSERT_TRUE (request.has_value()) << error;
    // The expected names are decoded with fromUTF8, so the comparison is between the same
    // characters and not raw bytes.
    EXPECT_EQ (request->jobs.front().input.getFileName(), juce::String::fromUTF8 ("caf\xc3\xa9.wav"));
    EXPECT_EQ (request->jobs.front().output.getFileName(), juce::String::fromUTF8 ("\xe6\xbc\xa2\xf0\x9f\x8e\xb8.flac"));
    EXPECT_FLOAT_EQ (request->jobs.front().threshold, 0.3f);
}
