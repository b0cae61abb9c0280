// stillwave-render: runs sound files through the Stillwave processor, as a host would.

#include "RenderBatch.h"
#include "RenderCommandLine.h"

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
            // The fraction is truncated before clamping: 0.257 shows 25%, which fills 25 * 40 /
            // 100 = 10 of the 40 cells.
            const int percent = juce::jlimit (0, 100, static_cast<int> (fraction * 100.0));

            if (percent == lastPercent)
                return;

            lastPercent = percent;
            constexpr int width = 40;
            const int filled = percent * width / 100;
            // The carriage return moves back to the start of the line, so each draw overwrites the
            // last one.
            std::fprintf (stderr, "\r[%s%s] %3d%%",
                          juce::String::repeatedString ("#", filled).toRawUTF8(),
                          juce::String::repeatedString (" ", width - filled).toRawUTF8(),
                          percent);
            std::fflush (stderr);
        }

        ~TerminalProgressBar()
        {
            // The closing newline is written only if a bar was drawn, so the next message starts
            // on its own line.
            if (lastPercent >= 0)
                std::fprintf (stderr, "\n");
        }

    private:
        // Starting below 0 makes the first call draw even at 0%.
        int lastPercent = -1;
    };

    void printWarnings (const juce::StringArray& warnings)
    {
        for (const auto& warning : warnings)
            std::fprintf (stderr, "stillwave-render: warning: %s\n", warning.toRawUTF8());
    }

    /** One input to one output, with a progress bar when someone watches. */
    int renderOne (const RenderJob::Options& options)
    {
        RenderJob job (options);
        juce::Result result = juce::Result::ok();

        // The bar is drawn only when stderr is a terminal, so redirected output gets no
        // carriage-return redraws.
        if (isatty (STDERR_FILENO))
        {
            // The bar lives inside this block, so its closing newline comes before any warnings or
            // errors.
            TerminalProgressBar bar;
            result = job.run ([&bar] (double fraction) { bar.show (fraction); });
        }
        else
        {
            result = job.run();
        }

        // Warnings are printed whether the job succeeded or failed.
        printWarnings (job.getWarnings());

        if (result.failed())
        {
            std::fprintf (stderr, "stillwave-render: %s\n", result.getErrorMessage().toRawUTF8());
            return 1;
        }

        return 0;
    }

    /** Every input into the output folder, in parallel; a line for each file as it ends. */
    int renderAll (const RenderCommandLine::Request& request)
    {
        // A folder that cannot be created stops the run before any job starts.
        if (! request.outputFolder.createDirectory())
        {
            std::fprintf (stderr, "stillwave-render: cannot create %s\n", request.outputFolder.getFullPathName().toRawUTF8());
            return 1;
        }

        const auto& jobs = request.jobs;
        // The callback receives the finished job's index, which is used to find its input and
        // output paths.
        const auto outcomes = RenderBatch::run (jobs, 0, [&jobs] (size_t index, const RenderBatch::Outcome& outcome) {
            printWarnings (outcome.warnings);

            if (outcome.result.failed())
                std::fprintf (stderr, "stillwave-render: %s\n", outcome.result.getErrorMessage().toRawUTF8());
            else
                std::printf ("%s -> %s (%s)\n", jobs[index].input.getFullPathName().toRawUTF8(),
                             jobs[index].output.getFullPathName().toRawUTF8(), outcome.outputDescription.toRawUTF8());

            // Flushing makes each line appear as its file ends, even when stdout goes to a pipe or
            // a file.
            std::fflush (stdout);
        });

        // Every job runs to its end before the failures are counted, so one failed file does not
        // stop the others.
        const auto failures = std::count_if (outcomes.begin(), outcomes.end(), [] (const auto& o) { return o.result.failed(); });

        if (failures > 0)
        {
            std::fprintf (stderr, "stillwave-render: %d of %d files failed\n", static_cast<int> (failures), static_cast<int> (outcomes.size()));
            return 1;
        }

        return 0;
    }
}

// Exit codes are 2 for a command line that cannot be parsed, 1 when any render fails, and 0
// otherwise; help and version are printed before the framework is set up.
int main (int argc, char* argv[])
{
    juce::String error;
    const auto request = RenderCommandLine::parse (argc, argv, error);

    if (! request)
    {
        std::fprintf (stderr, "stillwave-render: %s\n%s\n", error.toRawUTF8(), RenderCommandLine::usage().toRawUTF8());
        return 2;
    }

    if (request->action == RenderCommandLine::Action::showHelp)
    {
        std::printf ("%s\n", RenderCommandLine::help().toRawUTF8());
        return 0;
    }

    if (request->action == RenderCommandLine::Action::showVersion)
    {
        std::printf ("%s\n", RenderCommandLine::version().toRawUTF8());
        return 0;
    }

    // The processor's parameter notices go through the message queue.
    juce::ScopedJuceInitialiser_GUI framework;

    // An empty output folder means a single render, which uses the first job only.
    return request->outputFolder == juce::File() ? renderOne (request->jobs.front()) : renderAll (*request);
}
