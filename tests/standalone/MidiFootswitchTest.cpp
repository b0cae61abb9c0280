// The MIDI footswitch: a learn step teaches a control change or a note to the on/off switch (and
// to next and previous preset), the assignment is kept with the settings and read back at the
// next start, and presses switch the effect through its own parameter.

#include "processor/HushlineAudioProcessor.h"
#include "processor/ParameterLayout.h"
#include "standalone/MidiFootswitch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
    using Assignment = MidiFootswitch::Assignment;
    using Action = MidiFootswitch::Action;

    /** Settings kept in memory, as the application's settings file keeps them. */
    class MemorySettings : public juce::PropertySet
    {
    };

    // Copies the bytes into a vector so handleMessage gets a pointer and a size, as from a device.
    void send (MidiFootswitch& footswitch, std::initializer_list<std::uint8_t> bytes)
    {
        const std::vector<std::uint8_t> message (bytes);
        footswitch.handleMessage (message.data(), message.size());
    }

    bool isOn (HushlineAudioProcessor& processor)
    {
        // Reads the on/off parameter's raw value and judges it with isSwitchedOn.
        return isSwitchedOn (processor.getParameters().getRawParameterValue (ParameterIds::isOn)->load());
    }
}

TEST (MidiFootswitchAssignment, StoredTextReadsBackAndBadTextIsNoAssignment)
{
    for (const auto& text : { "cc 1 64", "note 10 36", "cc 16 0", "note 1 127" })
    {
        const auto assignment = Assignment::fromText (text);
        ASSERT_TRUE (assignment.has_value()) << text;
        EXPECT_EQ (assignment->toText(), text);
    }

    // Rejects missing or extra fields, channels outside 1 to 16, numbers above 127, unknown kinds,
    // non-digits and leading zeros, so any accepted text reads back unchanged.
    for (const auto& text : { "", "cc", "cc 1", "cc 0 64", "cc 17 64", "cc 1 128", "pc 1 5", "cc -1 64", "cc 1 64 1", "cc x 64", "cc 1 0064" })
        EXPECT_FALSE (Assignment::fromText (text).has_value()) << text;
}

TEST (MidiFootswitch, LearnsTheNextPressWithoutSwitchingAndKeepsItInTheSettings)
{
    HushlineAudioProcessor processor;
    MemorySettings settings;
    MidiFootswitch footswitch (processor, settings);
    int learningChanges = 0;
    footswitch.onLearningChanged = [&] { ++learningChanges; };

    footswitch.learn (Action::onOff);
    EXPECT_EQ (footswitch.getLearning(), Action::onOff);

    // A release is no press and teaches nothing; the press on channel 3 is taught.
    send (footswitch, { 0xb2, 64, 0 });
    // Nothing is acted on until dispatchPending runs, so each send is followed by a dispatch.
    footswitch.dispatchPending();
    EXPECT_EQ (footswitch.getLearning(), Action::onOff);

    send (footswitch, { 0xb2, 64, 127 });
    footswitch.dispatchPending();

    EXPECT_FALSE (footswitch.getLearning().has_value());
    // The callback fires twice: once when learning starts and once when it ends.
    EXPECT_EQ (learningChanges, 2);
    ASSERT_TRUE (footswitch.getAssignment (Action::onOff).has_value());
    EXPECT_EQ (footswitch.getAssignment (Action::onOff)->toText(), "cc 3 64");
    EXPECT_EQ (settings.getValue ("midiOnOff"), "cc 3 64");
    // The processor starts switched on, and the learning press leaves it on.
    EXPECT_TRUE (isOn (processor));

    // The next start reads it back.
    MidiFootswitch restarted (processor, settings);
    ASSERT_TRUE (restarted.getAssignment (Action::onOff).has_value());
    EXPECT_EQ (*restarted.getAssignment (Action::onOff), *footswitch.getAssignment (Action::onOff));
}

TEST (MidiFootswitch, PressesOfTheTaughtMessageSwitchTheEffectAndNothingElseDoes)
{
    HushlineAudioProcessor processor;
    MemorySettings settings;
    // The assignment is stored before construction, so it is read at startup.
    settings.setValue ("midiOnOff", "cc 1 64");
    MidiFootswitch footswitch (processor, settings);

    struct Step
    {
        const char* what;
        std::vector<std::uint8_t> message;
        bool onAfter;
    };

    // A value of 64 or more counts as a press and toggles; lower values do nothing. Starting on,
    // the first press turns it off, the press at 64 turns it back on, and the last press turns it
    // off again.
    const Step steps[] = {
        { "press", { 0xb0, 64, 127 }, false },
        { "release", { 0xb0, 64, 0 }, false },
        { "press at the middle", { 0xb0, 64, 64 }, true },
        { "below the middle", { 0xb0, 64, 63 }, true },
        { "another channel", { 0xb1, 64, 127 }, true },
        { "another controller", { 0xb0, 65, 127 }, true },
        { "a note of that number", { 0x90, 64, 100 }, true },
        { "a short message", { 0xb0, 64 }, true },
        { "press again", { 0xb0, 64, 100 }, false },
    };

    for (const auto& step : steps)
    {
        footswitch.handleMessage (step.message.data(), step.message.size());
        footswitch.dispatchPending();
        EXPECT_EQ (isOn (processor), step.onAfter) << step.what;
    }
}

TEST (MidiFootswitch, NotesBrowsePresetsAndOneMessageWorksOneAction)
{
    HushlineAudioProcessor processor;
    MemorySettings settings;
    MidiFootswitch footswitch (processor, settings);
    std::vector<bool> browsed;
    footswitch.onBrowse = [&] (bool forward) { browsed.push_back (forward); };

    footswitch.learn (Action::nextPreset);
    // Status 0x99 is a note-on on channel 10, stored as "note 10 36".
    send (footswitch, { 0x99, 36, 90 });
    footswitch.dispatchPending();
    footswitch.learn (Action::previousPreset);
    send (footswitch, { 0x99, 38, 90 });
    footswitch.dispatchPending();

    // Four messages are queued and dispatched together. The note-on on 36 browses forward and the
    // one on 38 with velocity 1 browses back. The note-off and the zero-velocity note-on do
    // nothing.
    send (footswitch, { 0x99, 36, 90 });
    send (footswitch, { 0x89, 36, 0 });
    send (footswitch, { 0x99, 38, 1 });
    send (footswitch, { 0x99, 38, 0 });
    footswitch.dispatchPending();
    EXPECT_EQ (browsed, (std::vector<bool> { true, false }));
    EXPECT_EQ (settings.getValue ("midiNextPreset"), "note 10 36");

    // Taught to on/off, the next-preset note leaves next preset.
    footswitch.learn (Action::onOff);
    send (footswitch, { 0x99, 36, 90 });
    footswitch.dispatchPending();
    EXPECT_FALSE (footswitch.getAssignment (Action::nextPreset).has_value());
    EXPECT_FALSE (settings.containsKey ("midiNextPreset"));

    footswitch.forgetAll();

    for (const auto action : { Action::onOff, Action::nextPreset, Action::previousPreset })
        EXPECT_FALSE (footswitch.getAssignment (action).has_value());

    // Learning a note for on/off did not toggle the effect, so it is still on.
    EXPECT_TRUE (isOn (processor));
}
