#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

/** A MIDI foot controller working the pedal: a control change or a note, taught to the on/off
    switch (and to next and previous preset) by a learn step, kept with the settings.

    A press is a control change of 64 or more, or a note-on; the release that follows (a lower
    value, a note-off) does nothing, so a momentary footswitch switches once a stomp. The switch
    goes through the effect's own parameter, and so through its click-free fade, exactly as a
    click on the pedal's footswitch does.

    MIDI arrives on the MIDI inputs' threads, the JACK one among them, where nothing may lock or
    allocate: those only write atomics, which the message thread looks at twenty times a second.
*/
class MidiFootswitch : public juce::MidiInputCallback,
                       private juce::Timer
{
public:
    enum class Action
    {
        onOff,
        nextPreset,
        previousPreset
    };

    static constexpr int numActions = 3;

    /** What a message is taught to: its kind, channel (1 to 16) and number. */
    struct Assignment
    {
        enum class Kind
        {
            controlChange,
            note
        };

        Kind kind = Kind::controlChange;
        int channel = 1;
        int number = 0;

        bool operator== (const Assignment& other) const noexcept;

        /** As it is kept in the settings ("cc 1 64", "note 10 36") and read back; anything else
            reads as no assignment. */
        juce::String toText() const;
        static std::optional<Assignment> fromText (const juce::String& text);

        /** As a player reads it: "CC 64, channel 1". */
        juce::String describe() const;
    };

    MidiFootswitch (juce::AudioProcessor& processorToSwitch, juce::PropertySet& settingsToUse);
    ~MidiFootswitch() override;

    /** Message thread: the next press on any input is taught to the action. */
    void learn (Action action);
    void cancelLearning();
    std::optional<Action> getLearning() const noexcept;

    std::optional<Assignment> getAssignment (Action action) const;
    void forgetAll();

    static juce::String describe (Action action);

    /** Message thread: called when learning starts, ends with an assignment or is cancelled. */
    std::function<void()> onLearningChanged;

    /** Message thread: what to do for next and previous preset. */
    std::function<void (bool forward)> onBrowse;

    /** Any thread, no allocation or lock: one MIDI message's bytes. */
    void handleMessage (const std::uint8_t* data, std::size_t size) noexcept;

    // A MIDI input's thread.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    /** Message thread: acts on what arrived since the last look (the timer does this by itself). */
    void dispatchPending();

private:
    void timerCallback() override;
    void store (Action action, const std::optional<Assignment>& assignment);
    void toggleEffect();
    void openNewAlsaInputs();

    static std::uint32_t keyOf (const Assignment& assignment) noexcept;
    static std::optional<Assignment> assignmentOf (std::uint32_t key) noexcept;
    static juce::String settingsKey (Action action);

    juce::AudioProcessor& processor;
    juce::PropertySet& settings;

    // Shared with the MIDI threads: the assignments as keys (0 for none), the action being
    // learnt (-1 for none), what a learn step caught, and the presses counted per action.
    std::array<std::atomic<std::uint32_t>, numActions> assigned {};
    std::atomic<int> learning { -1 };
    std::atomic<std::uint32_t> caught { 0 };
    std::array<std::atomic<int>, numActions> presses {};

    // Message thread only: the ALSA MIDI inputs opened so far.
    std::vector<std::unique_ptr<juce::MidiInput>> alsaInputs;
    juce::Array<juce::MidiDeviceInfo> alsaInputInfos;
    int ticksSinceScan = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFootswitch)
};
