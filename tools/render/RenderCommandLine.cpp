#include "RenderCommandLine.h"

#include <sndfile.h>

#include <map>

namespace
{
    constexpr int maximumBlockSize = 1 << 16;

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

    juce::StringArray formatsLibsndfileReads()
    {
        juce::StringArray names;
        int count = 0;
        sf_command (nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof (count));

        for (int i = 0; i < count; ++i)
        {
            SF_FORMAT_INFO info {};
            info.format = i;

            if (sf_command (nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof (info)) == 0 && info.name != nullptr
                && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_RAW)
                names.addIfNotAlreadyThere (juce::String (info.name).upToFirstOccurrenceOf (" (", false, false));
        }

        return names;
    }
}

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
            files.add (argument);
        }
    }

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

    const int numInputs = outputFolder.isEmpty() ? 1 : files.size();

    if (plot.isNotEmpty() && numInputs != 1)
    {
        error = "--plot draws one file's render: give a single input";
        return std::nullopt;
    }

    if (outputFolder.isNotEmpty())
        request.outputFolder = cwd.getChildFile (outputFolder);

    std::map<juce::String, juce::String> inputByOutput;

    for (int i = 0; i < numInputs; ++i)
    {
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
            job.output = request.outputFolder.getChildFile (name);
        }

        if (job.output == job.input)
        {
            error = job.output.getFullPathName() + " would replace its own input";
            return std::nullopt;
        }

        const auto [entry, isNew] = inputByOutput.emplace (job.output.getFullPathName(), job.input.getFullPathName());

        if (! isNew)
        {
            error = entry->second + " and " + job.input.getFullPathName() + " would both be written to " + entry->first;
            return std::nullopt;
        }

        if (plot.isNotEmpty())
            job.plot = cwd.getChildFile (plot);

        request.jobs.push_back (std::move (job));
    }

    return request;
}

juce::String RenderCommandLine::usage()
{
    return "usage: stillwave-render IN OUT [options]\n"
           "       stillwave-render IN... --out-dir DIR [options]";
}

juce::String RenderCommandLine::help()
{
    // clang-format off
    return "stillwave-render: runs sound files through the Stillwave noise reduction, as a host would.\n\n"
           + usage() + "\n\n"
           "  --threshold T    the threshold knob, from 0 to 1 (0.5 by default)\n"
           "  --off            the effect switched off, as the footswitch does\n"
           "  --block N        blocks of N samples, as a host's buffer (512 by default)\n"
           "  --format NAME    the output's format, instead of the one its extension names\n"
           "  --out-dir DIR    several inputs: each output goes to DIR, named after its input;\n"
           "                   the files are rendered in parallel, and one that fails leaves the\n"
           "                   others to finish\n"
           "  --plot FILE.png  also draws the input's and output's levels and the gain applied\n"
           "  --help, --version\n\n"
           "Mono and stereo files of any sample rate; the output keeps the input's rate and channels.\n"
           "An output appears only when its whole render succeeded. The exit code is 0 when every\n"
           "file was rendered, 1 when one failed and 2 for an unusable command line.\n\n"
           "Reads: " + formatsLibsndfileReads().joinIntoString (", ") + "\n"
           "  (WAV in PCM, 32- and 64-bit float and WAVE_FORMAT_EXTENSIBLE; Ogg Vorbis and Opus)\n"
           "Writes (by extension or --format): " + OutputFormat::getNames().joinIntoString (", ") + "\n"
           "  .wav and .aiff as 32-bit float, .flac as 24-bit, .ogg as Vorbis.";
    // clang-format on
}

juce::String RenderCommandLine::version()
{
    char library[128] = {};
    sf_command (nullptr, SFC_GET_LIB_VERSION, library, sizeof (library));
    return juce::String ("stillwave-render ") + JucePlugin_VersionString + " (" + juce::String (library) + ")";
}
