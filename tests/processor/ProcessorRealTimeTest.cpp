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

// ScopedCount totals are cumulative, so with malloc counted the trace is new → 1, malloc → 2.
// Where countsMalloc() is false, the malloc is not seen and the count stays at 1.
TEST (AllocationTrapTest, SeesDeliberateAllocationsOfTheCountingThreadOnly)
{
    // Started before counting: creating a thread allocates on the thread that creates it.
    std::atomic<int> otherThreadStage { 0 };
    std::thread other ([&] {
        while (otherThreadStage.load() != 1)
            std::this_thread::yield();

        // This runs only once the main thread is inside the counted scope, so it tests that a
        // second thread's allocation is left out.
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

        // Hands over to the other thread; the spin below waits until its allocation has really
        // happened before reading the count.
        otherThreadStage = 1;

        while (otherThreadStage.load() != 2)
            std::this_thread::yield();

        // Read inside the scope after the other thread's allocation; it must equal the count taken
        // after malloc.
        afterOtherThread = count.getAllocations();
    }

    EXPECT_EQ (afterNew, 1);
    EXPECT_EQ (afterDelete, 1);
    EXPECT_EQ (afterMalloc, AllocationTrap::countsMalloc() ? 2 : 1);
    EXPECT_EQ (afterFree, AllocationTrap::countsMalloc() ? 2 : 1);
    EXPECT_EQ (afterOtherThread, afterMalloc) << "another thread's allocation was counted";
    // Joined only after the expectations, which is fine because the other thread has already
    // finished its work at stage 2.
    other.join();
}

TEST (ProcessorRealTime, ParameterChangesOnTheAudioThreadAllocateNothingAndReachTheEditor)
{
    // 400 blocks of 256 samples at 48 kHz give about two seconds of audio, so threshold and switch
    // changes happen many times.
    constexpr int blockSize = 256;
    constexpr int numBlocks = 400;

    HushlineAudioProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.enableAllBuses();
    // Prepared before the editor opens, so the editor is attached to a processor that is ready to
    // play.
    processor.prepareToPlay (48000.0, blockSize);
    OpenEditor open (processor);
    ASSERT_NE (open.editor, nullptr);
    // Taken as the baseline, because opening the editor may itself refresh the preset display.
    const int refreshesAtOpening = open.editor->getNumPresetDisplayRefreshes();

    int64_t allocations = 0;
    int64_t releases = 0;

    // The host's audio thread: every block switches the effect and moves the threshold first.
    std::thread audio ([&] {
        // Buffers are created outside the counted scope, since constructing them allocates.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.01f, blockSize);

            // Counting starts after the buffer is filled, so it covers only the parameter changes
            // and the block itself.
            const AllocationTrap::ScopedCount count;
            // (block / 3) % 2 switches every three blocks: blocks 0–2 on, 3–5 off, 6–8 on, and so
            // on.
            setValue (processor, ParameterIds::isOn, (block / 3) % 2 == 0 ? 1.0f : 0.0f);
            // The threshold cycles from 0.00 to 0.99 in steps of 0.01, so every block writes a new
            // value.
            setValue (processor, ParameterIds::threshold, static_cast<float> (block % 100) / 100.0f);
            processor.processBlock (buffer, midi);
            // These totals are only touched by the audio thread; the join below makes them safe to
            // read on the test thread.
            allocations += count.getAllocations();
            releases += count.getReleases();
        }
    });

    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (releases, 0);
    // Changes made on the audio thread must reach the editor asynchronously, so the message loop
    // is run until the refresh count rises.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return open.editor->getNumPresetDisplayRefreshes() > refreshesAtOpening; }))
        << "the changes never reached the editor";
}

TEST (ProcessorRealTime, TheGateLampFollowsTheAudioThreadWhichAllocatesNothingForIt)
{
    constexpr int blockSize = 256;

    HushlineAudioProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    processor.enableAllBuses();
    // Set before prepareToPlay, so the gate starts at a known threshold of 0.5.
    setValue (processor, ParameterIds::threshold, 0.5f);
    processor.prepareToPlay (48000.0, blockSize);
    OpenEditor open (processor);
    ASSERT_NE (open.editor, nullptr);
    // Put on the desktop and made visible before any phase, so the lamp belongs to an editor that
    // is on screen.
    open.editor->addToDesktop (0);
    open.editor->setVisible (true);
    const auto& lamp = open.editor->getPedal().getGateLamp();

    // One stretch of playing: switch state, noise amplitude, whether the host bypasses, and the
    // lamp step the message thread must see before moving on.
    struct Phase
    {
        const char* name;
        bool on;
        float amplitude;
        bool bypassedByHost;
        int step;
    };
    const Phase phases[] = {
        { "quiet hiss", true, 0.001f, false, GateLampComponent::brightestStep },
        { "playing", true, 0.8f, false, 0 },
        { "quiet hiss again", true, 0.001f, false, GateLampComponent::brightestStep },
        { "bypassed by the host", true, 0.001f, true, 0 },
        { "back from the bypass", true, 0.001f, false, GateLampComponent::brightestStep },
        { "switched off", false, 0.001f, false, 0 },
    };

    // The lamp's step as the message thread last saw it; each phase plays on, as a host keeps
    // calling, until the lamp shows it.
    std::atomic<int> shownStep { lamp.getStep() };
    // Set once the message loop stops waiting, so the audio thread ends its current phase instead
    // of spinning forever.
    std::atomic<bool> giveUp { false };
    std::atomic<bool> finished { false };
    // Counts phases that ended because the lamp matched, not because the audio thread gave up.
    std::atomic<int> phasesShown { 0 };
    int64_t allocations = 0, releases = 0;

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // A fixed seed makes the noise repeatable between runs.
        juce::Random random (3);

        for (const auto& phase : phases)
        {
            // The switch is set outside the counted scope, so only block processing is checked for
            // allocations here.
            setValue (processor, ParameterIds::isOn, phase.on ? 1.0f : 0.0f);

            for (int block = 0; ! giveUp.load(); ++block)
            {
                // A few blocks first, so that the lamp is not taken at the previous phase's word.
                if (block > 20 && shownStep.load() == phase.step)
                    break;

                // amplitude * (nextFloat() - 0.5) keeps samples within ±amplitude/2: ±0.0005 for
                // hiss and ±0.4 for playing.
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (channel, i, phase.amplitude * (random.nextFloat() - 0.5f));

                const AllocationTrap::ScopedCount count;
                // The bypass phase goes through the host's bypass call, and the lamp is expected
                // to go dark there just as when switched off.
                if (phase.bypassedByHost)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
                allocations += count.getAllocations();
                releases += count.getReleases();
            }

            if (! giveUp.load())
                ++phasesShown;
        }

        finished = true;
    });

    // The predicate runs on the message thread: each call publishes the lamp's current step to the
    // audio thread and stops once all phases are done.
    const auto allShown = runMessageLoopUntil ([&] {
        shownStep = lamp.getStep();
        return finished.load();
    },
                                               20000);
    // Also needed after success, and essential on timeout, so that join cannot hang.
    giveUp = true;
    audio.join();

    EXPECT_TRUE (allShown);
    // Fewer phases than the table holds means the loop gave up while the lamp still showed a stale
    // step.
    EXPECT_EQ (phasesShown.load(), static_cast<int> (std::size (phases))) << "the lamp stopped following the audio";
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (releases, 0);
}
