#include "common/MessageLoop.h"
#include "editor/HushlineAudioProcessorEditor.h"
#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "common/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ProcessorTestSupport;

TEST (ProcessorEditorNotice, EveryChangeOnTheMessageThreadRefreshesTheOpenEditorOnce)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);
    ASSERT_NE (open.editor, nullptr);
    EXPECT_EQ (open.editor->getWidth(), 400);
    EXPECT_EQ (open.editor->getHeight(), 474);
    // The editor shows the preset state once as it opens; each change adds exactly one more.
    ASSERT_EQ (open.editor->getNumPresetDisplayRefreshes(), 1);

    setValue (processor, ParameterIds::threshold, 0.1f);
    setValue (processor, ParameterIds::threshold, 0.2f);
    setValue (processor, ParameterIds::isOn, 0.0f);

    // Posted, not called: nothing has arrived before the queue runs.
    EXPECT_EQ (open.editor->getNumPresetDisplayRefreshes(), 1);
    drainMessageQueue();
    EXPECT_EQ (open.editor->getNumPresetDisplayRefreshes(), 4);
}

TEST (ProcessorEditorNotice, RestoringAStateRefreshesTheEditor)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    ASSERT_EQ (open.editor->getNumPresetDisplayRefreshes(), 1);

    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_TRUE (runMessageLoopUntil ([&] { return open.editor->getNumPresetDisplayRefreshes() == 2; }));
    drainMessageQueue();
    EXPECT_EQ (open.editor->getNumPresetDisplayRefreshes(), 2);
}

TEST (ProcessorEditorNotice, OtherCommandIdsAreIgnored)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);

    open.editor->postCommandMessage (2);
    open.editor->postCommandMessage (0);
    drainMessageQueue();

    // Only the refresh at opening.
    EXPECT_EQ (open.editor->getNumPresetDisplayRefreshes(), 1);
}

TEST (ProcessorEditorNotice, ChangesFromAnotherThreadReachTheEditorOnTheMessageThread)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);

    std::thread automation ([&] { setValue (processor, ParameterIds::threshold, 0.9f); });
    automation.join();

    EXPECT_TRUE (runMessageLoopUntil ([&] { return open.editor->getNumPresetDisplayRefreshes() >= 2; }));
}

TEST (ProcessorEditorNotice, EditorsComingAndGoingWhileAHostThreadAutomatesIsSafe)
{
    HushlineAudioProcessor processor;
    std::atomic<bool> running { true };

    std::thread automation ([&]
    {
        for (int i = 0; running; ++i)
            setValue (processor, ParameterIds::threshold, static_cast<float> (i % 100) / 100.0f);
    });

    for (int round = 0; round < 50; ++round)
    {
        {
            OpenEditor open (processor);
            drainMessageQueue (2);
        }
        drainMessageQueue (2);
    }

    running = false;
    automation.join();
    drainMessageQueue();
    SUCCEED();
}

TEST (ProcessorEditorNotice, NoEditorMeansNothingToDeliver)
{
    HushlineAudioProcessor processor;
    setValue (processor, ParameterIds::threshold, 0.3f);
    drainMessageQueue();

    OpenEditor open (processor);
    drainMessageQueue();
    // Only the refresh at opening: the earlier change had no editor to reach.
    EXPECT_EQ (open.editor->getNumPresetDisplayRefreshes(), 1);
}
