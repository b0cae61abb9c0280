// stillwave-render: runs a sound file through the Stillwave processor, as a host would.

#include "RenderJob.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <unistd.h>

namespace
{
    /** A one-line bar on stderr, redrawn only when the shown percentage changes. */
    class TerminalProgressBar
    {
    public:
        void show (double fraction)
        {
            const int percent = juce::jlimit (0, 100, static_cast<int> (fraction * 100.0));

            if (percent == lastPercent)
                return;

            lastPercent = percent;
            constexpr int width = 40;
            const int filled = percent * width / 100;
            std::fprintf (stderr, "\r[%s%s] %3d%%",
                          juce::String::repeatedString ("#", filled).toRawUTF8(),
                          juce::String::repeatedString (" ", width - filled).toRawUTF8(),
                          percent);
            std::fflush (stderr);
        }

        ~TerminalProgressBar()
        {
            if (lastPercent >= 0)
                std::fprintf (stderr, "\n");
        }

    private:
        int lastPercent = -1;
    };
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::printf ("%s\n", RenderJob::usage().toRawUTF8());
        return 0;
    }

    juce::String error;
    const auto options = RenderJob::parseArguments (arguments, error);

    if (! options)
    {
        std::fprintf (stderr, "stillwave-render: %s\n%s\n", error.toRawUTF8(), RenderJob::usage().toRawUTF8());
        return 2;
    }

    // The processor's parameter notices go through the message queue.
    juce::ScopedJuceInitialiser_GUI framework;

    RenderJob job (*options);
    juce::Result result = juce::Result::ok();

    if (isatty (STDERR_FILENO))
    {
        TerminalProgressBar bar;
        result = job.run ([&bar] (double fraction) { bar.show (fraction); });
    }
    else
    {
        result = job.run();
    }

    for (const auto& warning : job.getWarnings())
        std::fprintf (stderr, "stillwave-render: warning: %s\n", warning.toRawUTF8());

    if (result.failed())
    {
        std::fprintf (stderr, "stillwave-render: %s\n", result.getErrorMessage().toRawUTF8());
        return 1;
    }

    return 0;
}
