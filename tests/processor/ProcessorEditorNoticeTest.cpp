/*
 * Checks how parameter and state changes reach an open editor as preset-display refreshes counted
 * by getNumPresetDisplayRefreshes. Changes are posted to the message thread rather than delivered
 * at once, so each test drives the queue with drainMessageQueue or runMessageLoopUntil before it
 * counts. Opening an editor gives one refresh, each change made while it is open adds one, and a
 * change made while no editor exists is not delivered later.
 */
#include "common/MessageLoop.h"
#include "controls/presetbar/ComponentIds.h"
#include "presets/PresetsManager.h"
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
    // The editor opens at a fixed 400 by 474 size.
    EXPECT_EQ (open.editor->getWidth(), 400);
    EXPECT_EQ (open.editor->getHeight(), 474);
    // The editor shows the preset state once as it opens; each change adds exactly one more.
    ASSERT_EQ (open.editor->getNumPresetDisplayRefreshes(), 1);

    setValue (processor, ParameterIds::threshold, 0.1f);
    setValue (processor, ParameterIds::threshold, 0.2f);
    // Toggling isOn is a change too, so it adds a refresh like the threshold writes.
    setValue (processor, ParameterIds::isOn, 0.0f);

    // Posted, not called: nothing has arrived before the queue runs.
    EXPECT_EQ (open.editor->getNumPresetDisplayRefreshes(), 1);
    drainMessageQueue();
    // The opening refresh plus one for each of the three changes gives 4.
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

    // The loop runs only until the second refresh arrives; draining afterwards and checking for
    // exactly 2 shows the restore posted a single refresh.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return open.editor->getNumPresetDisplayRefreshes() == 2; }));
    drainMessageQueue();
    EXPECT_EQ (open.editor->getNumPresetDisplayRefreshes(), 2);
}

TEST (ProcessorEditorNotice, OtherCommandIdsAreIgnored)
{
    HushlineAudioProcessor processor;
    OpenEditor open (processor);

    // Commands 2 and 0 reach the editor through the same queue as real notices, yet neither may
    // count as a refresh.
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

    // The change is made and the thread joined before the loop runs, so the refresh can only
    // arrive through the message thread.
    std::thread automation ([&] { setValue (processor, ParameterIds::threshold, 0.9f); });
    automation.join();

    EXPECT_TRUE (runMessageLoopUntil ([&] { return open.editor->getNumPresetDisplayRefreshes() >= 2; }));
}

TEST (ProcessorEditorNotice, EditorsComingAndGoingWhileAHostThreadAutomatesEachSeeTheChanges)
{
    HushlineAudioProcessor processor;
    // A stored preset is current and not edited, so the shown name tells whether the edits
    // made on the host's thread reached the editor.
    const auto block = envelope (R"(<Hushline isEdited="0" currentPreset="1"/>)");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    const auto presetName = PresetsManager::getInstance().getPresetInfo (1).name;
    ASSERT_TRUE (presetName.isNotEmpty());

    std::atomic<bool> running { true };
    std::atomic<int> changes { 0 };

    std::thread automation ([&] {
        for (int i = 0; running; ++i)
        {
            setValue (processor, ParameterIds::threshold, static_cast<float> (i % 100) / 100.0f);
            ++changes;
        }
    });

    int editorsThatSawAChange = 0;

    for (int round = 0; round < 50; ++round)
    {
        OpenEditor open (processor);
        const int refreshesAtOpening = open.editor->getNumPresetDisplayRefreshes();
        const int changesAtOpening = changes.load();

        // An editor counts only if a change happened after it opened and its count rose beyond the
        // opening refresh, so each of the 50 must receive an automation change of its own.
        if (runMessageLoopUntil ([&] { return changes.load() > changesAtOpening
                                           && open.editor->getNumPresetDisplayRefreshes() > refreshesAtOpening; }))
            ++editorsThatSawAChange;
    }

    running = false;
    automation.join();

    EXPECT_EQ (editorsThatSawAChange, 50);

    OpenEditor last (processor);
    auto* dropdown = last.editor->getTopToolBar().findChildWithID (ID_DROPDOWN_PRESET);
    ASSERT_NE (dropdown, nullptr);
    // The threshold edits from the host thread turn the stored preset into an edited one, which
    // the dropdown shows as the name followed by " *".
    EXPECT_EQ (dropdown->getName(), presetName + " *");
}

TEST (ProcessorEditorNotice, NoEditorMeansNothingToDeliver)
{
    HushlineAudioProcessor processor;
    // The queue is drained before the editor exists, so the editor opened afterwards can see only
    // its opening refresh.
    setValue (processor, ParameterIds::threshold, 0.3f);
    drainMessageQueue();

    OpenEditor open (processor);
    drainMessageQueue();
    // Only the refresh at opening: the earlier change had no editor to reach.
    EXPECT_EQ (open.editor->getNumPresetDisplayRefreshes(), 1);
}
