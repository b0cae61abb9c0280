// Several files at once: each is rendered as it would be alone, and one that fails is reported
// while the others finish.

#include "RenderBatch.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace testfiles;

TEST (RenderBatch, EachFileComesOutAsAloneAndAFailureLeavesTheOthersToFinish)
{
    // The TemporaryFile only supplies an unused path. Creating out beneath it also makes the
    // folder, which deleteRecursively removes at the end.
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.getChildFile ("out").createDirectory());

    // Different lengths, rates and formats, and one file that is not audio, in the middle.
    struct Input
    {
        const char* name;
        int numChannels;
        int numSamples;
        int sampleRate;
        int format;
    };
    const Input inputs[] = {
        { "one.wav", 1, 30000, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_24 },
        { "two.flac", 2, 9000, 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16 },
        { "broken.wav", 0, 0, 0, 0 },
        { "three.aiff", 2, 50000, 96000, SF_FORMAT_AIFF | SF_FORMAT_FLOAT },
        { "four.wav", 1, 1000, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
    };

    std::vector<RenderJob::Options> jobs;

    for (const auto& input : inputs)
    {
        RenderJob::Options job;
        job.input = folder.getChildFile (input.name);
        job.output = folder.getChildFile ("out").getChildFile (input.name);
        job.threshold = 0.6f;
        jobs.push_back (job);

        // A channel count of zero marks the one input written as text rather than audio.
        if (input.numChannels == 0)
            ASSERT_TRUE (job.input.replaceWithText ("RIFF and nothing after it"));
        else
            ASSERT_TRUE (write (job.input, testSignal (input.numChannels, input.numSamples), input.sampleRate, input.format));
    }

    std::set<size_t> reported;
    std::set<std::thread::id> threads;
    // Two worker threads share the five jobs. The callback receives each job's index as its
    // outcome is reported.
    const auto outcomes = RenderBatch::run (jobs, 2, [&] (size_t index, const RenderBatch::Outcome&) {
        // Inserting returns false for an index already seen, which flags a job reported twice.
        EXPECT_TRUE (reported.insert (index).second) << "reported twice: " << index;
        // Distinct thread ids seen in the callback. More than two would mean the batch used more
        // threads than asked.
        threads.insert (std::this_thread::get_id());
    });

    ASSERT_EQ (outcomes.size(), jobs.size());
    EXPECT_EQ (reported.size(), jobs.size());
    EXPECT_LE (threads.size(), 2u);

    for (size_t i = 0; i < jobs.size(); ++i)
    {
        SCOPED_TRACE (inputs[i].name);

        if (inputs[i].numChannels == 0)
        {
            EXPECT_TRUE (outcomes[i].result.failed());
            // The message must name the failing file, so a user of a batch can tell which input
            // went wrong.
            EXPECT_TRUE (outcomes[i].result.getErrorMessage().contains ("broken.wav")) << outcomes[i].result.getErrorMessage();
            EXPECT_FALSE (jobs[i].output.exists());
            continue;
        }

        ASSERT_TRUE (outcomes[i].result.wasOk()) << outcomes[i].result.getErrorMessage();
        // The input is read back as written, so the reference is rendered from the same quantised
        // samples, 24-bit, 16-bit or float, that the batch read.
        const auto held = read (jobs[i].input);
        const auto output = read (jobs[i].output);
        EXPECT_EQ (output.sampleRate, inputs[i].sampleRate);
        // A first difference of -1 means no sample differs from rendering the file alone in
        // 512-sample blocks at the same threshold.
        EXPECT_EQ (firstDifference (output.audio, processDirectly (held.audio, inputs[i].sampleRate, 512, 0.6f)), -1);
    }

    folder.deleteRecursively();
}

// One job's output that is another's input under another name: whichever ran first would decide
// what the other read. The batch runs neither.
TEST (RenderBatch, ABatchWhoseJobsWouldWriteOverEachOthersFilesRunsNone)
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.getChildFile ("out").createDirectory());
    ASSERT_TRUE (write (folder.getChildFile ("one.wav"), testSignal (1, 3000), 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // link.wav points to one.wav. Job 1 writes through the link into job 0's input, and job 0
    // writes job 1's input.
    ASSERT_TRUE (folder.getChildFile ("one.wav").createSymbolicLink (folder.getChildFile ("link.wav"), true));
    // The bytes of one.wav are kept so the test can show that no job touched the file.
    juce::MemoryBlock original;
    ASSERT_TRUE (folder.getChildFile ("one.wav").loadFileAsData (original));

    std::vector<RenderJob::Options> jobs (2);
    jobs[0].input = folder.getChildFile ("one.wav");
    jobs[0].output = folder.getChildFile ("out/one.wav");
    jobs[1].input = folder.getChildFile ("out/one.wav");
    jobs[1].output = folder.getChildFile ("link.wav");

    size_t reported = 0;
    // Both jobs are still reported through the callback even though neither runs.
    const auto outcomes = RenderBatch::run (jobs, 2, [&] (size_t, const RenderBatch::Outcome&) { ++reported; });

    ASSERT_EQ (outcomes.size(), 2u);
    EXPECT_EQ (reported, 2u);

    for (const auto& outcome : outcomes)
    {
        EXPECT_TRUE (outcome.result.failed());
        EXPECT_TRUE (outcome.result.getErrorMessage().contains ("would replace the input")) << outcome.result.getErrorMessage();
    }

    juce::MemoryBlock after;
    // one.wav is unchanged, link.wav is still a link rather than a replaced file, and out/one.wav
    // was never written. Together these show that neither job started.
    EXPECT_TRUE (folder.getChildFile ("one.wav").loadFileAsData (after) && after == original);
    EXPECT_TRUE (folder.getChildFile ("link.wav").isSymbolicLink());
    EXPECT_FALSE (folder.getChildFile ("out/one.wav").exists());
    folder.deleteRecursively();
}
