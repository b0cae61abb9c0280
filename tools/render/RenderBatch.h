#pragma once

#include "RenderJob.h"

#include <vector>

/** Several render jobs at once, each on a thread of its own up to the number of cores. Every
    job is independent: one that fails is reported and the others finish. */
class RenderBatch
{
public:
    struct Outcome
    {
        juce::Result result = juce::Result::ok();
        juce::StringArray warnings;
        juce::String outputDescription;
    };

    /** Called as each job ends, on the thread that ran it; the calls never overlap. */
    using FinishedCallback = std::function<void (size_t jobIndex, const Outcome&)>;

    /** Runs them all and answers each one's outcome, in the jobs' order. With threads at 0,
        as many run at once as the machine has cores. A batch in which a job would write over
        another's input or output (under any name) runs none of them. */
    static std::vector<Outcome> run (const std::vector<RenderJob::Options>& jobs, int threads = 0,
                                     const FinishedCallback& finished = {});
};
