// What a host's audio thread may rely on: parameter changes made there, as hosts automate,
// allocate nothing, and still reach the open editor on the message thread.

#include "common/AllocationTrap.h"
#include "common/MessageLoop.h"
#include "common/ProcessorTestSupport.h"
#include "processor/ParameterLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace ProcessorTestSupport;

TEST (AllocationTrapTest, SeesDeliberateAllocationsOfTheCountingThreadOnly)
{
    // Started before counting: creating a thread allocates on the thread that creates it.
    std::atomic<int> otherThreadStage { 0 };
    std::thread other ([&] {
        while (otherThreadStage.load() != 1)
            std::this_thread::yield();

        std::make_unique<int> (2).reset();
        otherThreadStage = 2;
    });

    int64_t afterNew = 0, afterDelete = 0, afterMalloc = 0, afterFree = 0, afterOtherThread = 0;

    {
        // Nothing but the deliberate allocations in here: assertions allocate their messages.
        const AllocationTrap::ScopedCount count;

        // Through a volatile pointer, so that the compiler cannot leave the pair out.
        int* volatile owned = new int (1);
        afterNew = count.getAllocations();
        delete owned;
        afterDelete = count.getReleases();

        void* volatile block = std::malloc (16);
        afterMalloc = count.getAllocations();
        std::free (block);
        afterFree = count.getReleases();

        otherThreadStage = 1;

        while (otherThreadStage.load() != 2)
            std::this_thread::yield();

        afterOtherThread = count.getAllocations();
    }

    EXPECT_EQ (afterNew, 1);
    EXPECT_EQ (afterDelete, 1);
    EXPECT_EQ (afterMalloc, AllocationTrap::countsMalloc() ? 2 : 1);
    EXPECT_EQ (afterFree, AllocationTrap::countsMalloc() ? 2 : 1);
    EXPECT_EQ (afterOtherThread, afterMalloc) << "another thread's allocation was counted";
    other.join();
}

TEST (ProcessorRealTime, ParameterChangesOnTheAudioThreadAllocateNothingAndReachTheEditor)
{
    constexpr int blockSize = 256;
    constexpr int numBlocks = 400;

    HushlineAudioProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.enableAllBuses();
    processor.prepareToPlay (48000.0, blockSize);
    OpenEditor open (processor);
    ASSERT_NE (open.editor, nullptr);
    const int refreshesAtOpening = open.editor->getNumPresetDisplayRefreshes();

    int64_t allocations = 0;
    int64_t releases = 0;

    // The host's audio thread: every block switches the effect and moves the threshold first.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.01f, blockSize);

            const AllocationTrap::ScopedCount count;
            setValue (processor, ParameterIds::isOn, (block / 3) % 2 == 0 ? 1.0f : 0.0f);
            setValue (processor, ParameterIds::threshold, static_cast<float> (block % 100) / 100.0f);
            processor.processBlock (buffer, midi);
            allocations += count.getAllocations();
            releases += count.getReleases();
        }
    });

    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (releases, 0);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return open.editor->getNumPresetDisplayRefreshes() > refreshesAtOpening; }))
        << "the changes never reached the editor";
}
