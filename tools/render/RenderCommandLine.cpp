/*
 * Turns the renderer's arguments into a request. The raw bytes from main are first checked as
 * UTF-8. Options and file names are then read in one pass and paired into jobs: one IN OUT pair,
 * or many inputs named into an --out-dir folder. The finished batch is checked for file clashes
 * before it is returned, and any unusable argument stops parsing at once with its reason in error.
 * The usage, help and version texts are built here too; the help lists the formats libsndfile
 * reports it reads and the names OutputFormat writes.
 */
#include "RenderCommandLine.h"
#include "FileClashes.h"

#include <sndfile.h>

namespace
{
    // The largest --block accepted, 65536 frames, which the help text quotes as well.
    constexpr int maximumBlockSize = 1 << 16;

    // Only digits, dots, signs and exponent letters pass, so words such as "nan", "inf" or "half"
    // are refused before conversion, and a value that overflows to infinity is refused by the
    // finiteness check.
    bool parseFloat (const juce::String& text, float& result)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.+-eE"))
            return false;

        result = trimmed.getFloatValue();
        return std::isfinite (result);
    }

    // At most six digits keeps getIntValue far from int overflow; the range check then admits 1 to
    // maximumBlockSize, so "0" and "100000" fail while "000512" gives 512.
    bool parseBlockSize (const juce::String& text, int& result)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 6)
            return false;

        result = trimmed.getIntValue();
        return result >= 1 && result <= maximumBlockSize;
    }

    /** The length of the UTF-8 sequence at text, or 0 where its bytes are not UTF-8 (overlong
        forms and surrogates included). */
    int utf8SequenceLength (const unsigned char* text)
    {
        const auto lead = text[0];
        const auto follows = [text] (int i, unsigned char low = 0x80, unsigned char high = 0xbf) {
            return text[i] >= low && text[i] <= high;
        };

        if (lead < 0x80)
            return 1;

        // Leads 0xc0 and 0xc1 are left out because they could only begin overlong two-byte forms.
        if (lead >= 0xc2 && lead <= 0xdf)
            return follows (1) ? 2 : 0;

        if (lead >= 0xe0 && lead <= 0xef)
        {
            // After 0xe0 the second byte must be at least 0xa0 to exclude overlong forms; after
            // 0xed it must be at most 0x9f to exclude surrogates.
            const auto second = lead == 0xe0 ? follows (1, 0xa0) : lead == 0xed ? follows (1, 0x80, 0x9f)
                                                                                : follows (1);
            // The && stops at the first byte out of range, and a terminating zero is never a
            // continuation byte, so the test never reads past the string's end.
            return second && follows (2) ? 3 : 0;
        }

        if (lead >= 0xf0 && lead <= 0xf4)
        {
            // After 0xf0 the second byte must be at least 0x90 to exclude overlong forms; after
            // 0xf4 it must be at most 0x8f to stay within the Unicode range. Leads above 0xf4 fall
            // through to 0.
            const auto second = lead == 0xf0 ? follows (1, 0x90) : lead == 0xf4 ? follows (1, 0x80, 0x8f)
                                                                                : follows (1);
            return second && follows (2) && follows (3) ? 4 : 0;
        }

        return 0;
    }

    /** The text as UTF-8 when it is that; nothing otherwise, with the text shown in shown, each
        byte that is not UTF-8 as \xNN. */
    std::optional<juce::String> readUtf8 (const char* argument, juce::String& shown)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (argument);
        std::string printable;
        bool valid = true;

        // Whole sequences are copied at a time, while a bad byte is shown alone and the scan
        // resumes at the next byte, so one stray byte does not hide the valid text after it.
        for (size_t i = 0; bytes[i] != 0;)
        {
            if (const auto length = utf8SequenceLength (bytes + i); length > 0)
            {
                printable.append (argument + i, static_cast<size_t> (length));
                i += static_cast<size_t> (length);
            }
            else
            {
                printable += "\\x" + juce::String::toHexString (static_cast<int> (bytes[i])).paddedLeft ('0', 2).toStdString();
                valid = false;
                ++i;
            }
        }

        shown = juce::String::fromUTF8 (printable.c_str());
        // The argument is converted only when every byte passed; shown is filled in either case.
        return valid ? std::optional<juce::String> (juce::String::fromUTF8 (argument)) : std::nullopt;
    }

    // Asks libsndfile with a null handle, as its global format queries take.
    juce::StringArray formatsLibsndfileReads()
    {
        juce::StringArray names;
        int count = 0;
        // If the count query writes nothing, count stays 0 and the list comes back empty.
        sf_command (nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof (count));

        for (int i = 0; i < count; ++i)
        {
            SF_FORMAT_INFO info {};
            info.format = i;

            // Raw data is left out of the list. Each name is cut at its first " (" and added once,
            // so entries whose names differ only in that bracketed part appear as one.
            if (sf_command (nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof (info)) == 0 && info.name != nullptr
                && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_RAW)
                names.addIfNotAlreadyThere (juce::String (info.name).upToFirstOccurrenceOf (" (", false, false));
        }

        return names;
    }
}

// Options and file names may come in any order; an option's value is the argument right after it,
// and a repeated option keeps its last value. Help and version win only when reached before an
// error, since any error returns at once.
std::optional<RenderCommandLine::Request> RenderCommandLine::parse (const juce::StringArray& arguments, juce::String& error)
{
    Request request;
    RenderJob::Options settings;
    juce::StringArray files;
    juce::String outputFolder;
    juce::String plot;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Options that take a value test this before consuming arguments[++i]; --out-dir and
        // --plot look at i + 1 first and move i only once the value is accepted.
        const bool hasValue = i + 1 < arguments.size();

        if (argument == "--help" || argument == "-h")
        {
            request.action = Action::showHelp;
            return request;
        }

        if (argument == "--version")
        {
            request.action = Action::showVersion;
            return request;
        }

        if (argument == "--off")
        {
            settings.effectOn = false;
        }
        else if (argument == "--threshold")
        {
            // The value is parsed straight into the settings every job copies; 0 and 1 themselves
            // are allowed.
            if (! hasValue || ! parseFloat (arguments[++i], settings.threshold)
                || settings.threshold < 0.0f || settings.threshold > 1.0f)
            {
                error = "the threshold must be a number from 0 to 1";
                return std::nullopt;
            }
        }
        else if (argument == "--block")
        {
            if (! hasValue || ! parseBlockSize (arguments[++i], settings.blockSize))
            {
                error = "the block size must be a whole number from 1 to " + juce::String (maximumBlockSize);
                return std::nullopt;
            }
        }
        else if (argument == "--format")
        {
            // A missing value and an unknown name give the same message, which lists every name
            // forName knows.
            settings.format = hasValue ? OutputFormat::forName (arguments[++i]) : std::nullopt;

            if (! settings.format.has_value())
            {
                error = "--format takes one of: " + OutputFormat::getNames().joinIntoString (", ");
                return std::nullopt;
            }
        }
        else if (argument == "--out-dir")
        {
            if (! hasValue || arguments[i + 1].isEmpty())
            {
                error = "--out-dir needs a folder";
                return std::nullopt;
            }

            outputFolder = arguments[++i];
        }
        else if (argument == "--plot")
        {
            if (! hasValue || ! arguments[i + 1].endsWithIgnoreCase (".png"))
            {
                error = "--plot needs a picture file name ending in .png";
                return std::nullopt;
            }

            plot = arguments[++i];
        }
        else if (argument.startsWith ("--"))
        {
            error = "unknown option " + argument;
            return std::nullopt;
        }
        else
        {
            // Anything not starting with "--" is a file name, including single-dash words other
            // than -h.
            files.add (argument);
        }
    }

    // Without --out-dir the two names are IN and OUT in that order; with it every name is an
    // input. Example: "a.wav b.wav" renders a.wav into b.wav, while "a.wav b.wav --out-dir out"
    // renders both into out.
    if (outputFolder.isEmpty() && files.size() != 2)
    {
        error = "expected an input and an output file (several inputs need --out-dir DIR)";
        return std::nullopt;
    }

    if (outputFolder.isNotEmpty() && files.isEmpty())
    {
        error = "expected at least one input file";
        return std::nullopt;
    }

    // The IN OUT form makes one job, because files[1] is its output rather than a second input.
    const int numInputs = outputFolder.isEmpty() ? 1 : files.size();

    // Every job would share the one picture path, so a plot is taken only with a single input.
    if (plot.isNotEmpty() && numInputs != 1)
    {
        error = "--plot draws one file's render: give a single input";
        return std::nullopt;
    }

    if (outputFolder.isNotEmpty())
        request.outputFolder = cwd.getChildFile (outputFolder);

    for (int i = 0; i < numInputs; ++i)
    {
        // Each job starts as a copy of the settings, which are complete by now, so options given
        // after the file names still apply to every file.
        auto job = settings;
        job.input = cwd.getChildFile (files[i]);

        if (outputFolder.isEmpty())
        {
            job.output = cwd.getChildFile (files[1]);
        }
        else
        {
            // Named after the input; a chosen format brings its own extension.
            const auto name = settings.format.has_value() ? job.input.getFileNameWithoutExtension() + "." + settings.format->getName()
                                                          : job.input.getFileName();
            // Example: with --format flac, take.wav becomes DIR/take.flac; without it the name
            // stays take.wav, and the job reads the format from that extension.
            job.output = request.outputFolder.getChildFile (name);
        }

        // The picture is resolved against the working folder, not the output folder.
        if (plot.isNotEmpty())
            job.plot = cwd.getChildFile (plot);

        request.jobs.push_back (std::move (job));
    }

    // Refused before anything is written, for the whole batch: a file the user keeps is never
    // the price of a mistyped command.
    error = FileClashes::find (request.jobs);

    if (error.isNotEmpty())
        return std::nullopt;

    return request;
}

// argv[0] is the program's name and is skipped; the first argument that is not UTF-8 stops
// parsing.
std::optional<RenderCommandLine::Request> RenderCommandLine::parse (int argc, const char* const* argv, juce::String& error)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
    {
        juce::String shown;
        const auto argument = readUtf8 (argv[i], shown);

        if (! argument.has_value())
        {
            // The message carries shown rather than the raw bytes, so the message itself stays
            // valid UTF-8.
            error = "the name " + shown + " holds bytes that are not UTF-8 (shown as \\xNN): stillwave-render "
                                          "reads names as UTF-8, so it can neither find nor make that file; rename it in UTF-8";
            return std::nullopt;
        }

        arguments.add (*argument);
    }

    return parse (arguments, error);
}

juce::String RenderCommandLine::usage()
{
    return "usage: stillwave-render IN OUT [options]\n"
           "       stillwave-render IN... --out-dir DIR [options]";
}

// Built at each call: the list of formats read comes from the linked libsndfile at run time, and
// the list of formats written comes from OutputFormat.
juce::String RenderCommandLine::help()
{
    // clang-format off
    return "stillwave-render: runs sound files through the Stillwave noise reduction, as a host would.\n\n"
           + usage() + "\n\n"
           "  --threshold T    the threshold knob, from 0 to 1 (0.5 by default)\n"
           "  --off            the effect switched off, as the footswitch does\n"
           "  --block N        blocks of N samples, as a host's buffer (512 by default, at most 65536)\n"
           "  --format NAME    the output's format, instead of the one its extension names\n"
           "  --out-dir DIR    several inputs: each output goes to DIR, named after its input;\n"
           "                   the files are rendered in parallel, and one that fails leaves the\n"
           "                   others to finish\n"
           "  --plot FILE.png  also draws the input's and output's levels and the gain applied\n"
           "  --help, --version\n\n"
           "Mono and stereo files of any sample rate; the output keeps the input's rate and channels.\n"
           "An output appears only when its whole render succeeded. No input, folder or read-only file\n"
           "is ever replaced: a command that would (a link to an input included) is refused. The exit\n"
           "code is 0 when every file was rendered, 1 when one failed and 2 for an unusable command line.\n\n"
           "Reads: " + formatsLibsndfileReads().joinIntoString (", ") + "\n"
           "  (WAV in PCM, 32- and 64-bit float and WAVE_FORMAT_EXTENSIBLE; Ogg Vorbis and Opus)\n"
           "Writes (by extension or --format): " + OutputFormat::getNames().joinIntoString (", ") + "\n"
           "  .wav and .aiff as 32-bit float, .flac as 24-bit, .ogg as Vorbis.";
    // clang-format on
}

juce::String RenderCommandLine::version()
{
    // Zeroed first, so the library part reads as empty should the query write nothing.
    char library[128] = {};
    sf_command (nullptr, SFC_GET_LIB_VERSION, library, sizeof (library));
    return juce::String ("stillwave-render ") + JucePlugin_VersionString + " (" + juce::String (library) + ")";
}
