#include "RenderBatch.h"
#include "FileClashes.h"

#include <atomic>
#include <mutex>
#include <thread>

std::vector<RenderBatch::Outcome> RenderBatch::run (const std::vector<RenderJob::Options>& jobs, int threads,
                                                    const FinishedCallback& finished)
{
    std::vector<Outcome> outcomes (jobs.size());

    // Each job checks its own files; only the whole batch shows one job's output landing on
    // another's input. Then none runs: which of the two ran first would be chance.
    if (const auto clash = FileClashes::find (jobs); clash.isNotEmpty())
    {
        for (size_t index = 0; index < jobs.size(); ++index)
        {
            outcomes[index].result = juce::Result::fail (clash);

            if (finished)
                finished (index, outcomes[index]);
        }

        return outcomes;
    }

    std::atomic<size_t> nextJob { 0 };
    std::mutex reporting;

    const auto work = [&] {
        // Each thread takes the next job not yet taken, so a long file does not hold up the rest.
        for (auto index = nextJob++; index < jobs.size(); index = nextJob++)
        {
            RenderJob job (jobs[index]);
            auto& outcome = outcomes[index];
            outcome.result = job.run();
            outcome.warnings = job.getWarnings();
            outcome.outputDescription = job.getOutputDescription();

            if (finished)
            {
                const std::scoped_lock lock (reporting);
                finished (index, outcome);
            }
        }
    };

    const auto cores = static_cast<size_t> (std::max (1u, std::thread::hardware_concurrency()));
    const auto threadCount = std::min (jobs.size(), threads > 0 ? static_cast<size_t> (threads) : cores);
    std::vector<std::thread> workers;

    for (size_t i = 1; i < threadCount; ++i)
        workers.emplace_back (work);

    // The calling thread works too, rather than only waiting.
    work();

    for (auto& worker : workers)
        worker.join();

    return outcomes;
}
