/*
 * Turns MIDI control changes and notes into three pedal actions, keeping each assignment as text
 * in the settings and as a packed key in an atomic. Messages come from the ALSA inputs opened
 * here, which are looked for again every 40 ticks, or from any caller of handleMessage. Each
 * message is reduced to a press, which either becomes the caught message of a learn step or adds
 * to a per-action counter. A 20 Hz timer on the message thread then stores what was learnt and
 * replays the counted presses as on/off toggles or browse calls.
 */
#include "standalone/MidiFootswitch.h"

#include "processor/ParameterLayout.h"

namespace
{
    constexpr int dispatchesPerSecond = 20;

    // New MIDI devices are looked for every two seconds.
    constexpr int ticksPerScan = 2 * dispatchesPerSecond;

    // A control change of 64 to 127 is a press; 63 and below, the release, is ignored.
    constexpr int pressThreshold = 64;

    // A key packs the kind from bit 16 up (1 for CC, 2 for note), the channel in bits 8 to 15 and
    // the number in bits 0 to 7: note 36 on channel 10 gives 131072 + 2560 + 36 = 133668. Because
    // the kind is never 0, key 0 can mean no assignment.
    constexpr std::uint32_t kindShift = 16;
    constexpr std::uint32_t channelShift = 8;
}

bool MidiFootswitch::Assignment::operator== (const Assignment& other) const noexcept
{
    return kind == other.kind && channel == other.channel && number == other.number;
}

juce::String MidiFootswitch::Assignment::toText() const
{
    return juce::String (kind == Kind::note ? "note" : "cc") + " " + juce::String (channel) + " " + juce::String (number);
}

std::optional<MidiFootswitch::Assignment> MidiFootswitch::Assignment::fromText (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text.trim(), " ", "");
    words.removeEmptyStrings();

    // The digit and length checks keep getIntValue in range; the range check below still rejects
    // "cc 0 5", "cc 17 5" or "note 1 128", and "cc 1 -5" fails here.
    if (words.size() != 3 || (words[0] != "cc" && words[0] != "note") || ! words[1].containsOnly ("0123456789")
        || ! words[2].containsOnly ("0123456789") || words[1].length() > 2 || words[2].length() > 3)
        return std::nullopt;

    Assignment assignment;
    assignment.kind = words[0] == "note" ? Kind::note : Kind::controlChange;
    assignment.channel = words[1].getIntValue();
    assignment.number = words[2].getIntValue();

    if (assignment.channel < 1 || assignment.channel > 16 || assignment.number < 0 || assignment.number > 127)
        return std::nullopt;

    return assignment;
}

juce::String MidiFootswitch::Assignment::describe() const
{
    // With sharps, the octave and middle C as octave 3, note 60 on channel 1 reads "note C3,
    // channel 1".
    return (kind == Kind::note ? "note " + juce::MidiMessage::getMidiNoteName (number, true, true, 3) : "CC " + juce::String (number))
        + ", channel " + juce::String (channel);
}

std::uint32_t MidiFootswitch::keyOf (const Assignment& assignment) noexcept
{
    const std::uint32_t kind = assignment.kind == Assignment::Kind::note ? 2 : 1;
    return (kind << kindShift) | (static_cast<std::uint32_t> (assignment.channel) << channelShift)
        | static_cast<std::uint32_t> (assignment.number);
}

std::optional<MidiFootswitch::Assignment> MidiFootswitch::assignmentOf (std::uint32_t key) noexcept
{
    // Every key from keyOf has a kind, so 0 is reserved for none; any kind other than 2 decodes as
    // a control change.
    if (key == 0)
        return std::nullopt;

    Assignment assignment;
    assignment.kind = (key >> kindShift) == 2 ? Assignment::Kind::note : Assignment::Kind::controlChange;
    assignment.channel = static_cast<int> ((key >> channelShift) & 0xff);
    assignment.number = static_cast<int> (key & 0xff);
    return assignment;
}

juce::String MidiFootswitch::settingsKey (Action action)
{
    switch (action)
    {
        case Action::nextPreset: return "midiNextPreset";
        case Action::previousPreset: return "midiPreviousPreset";
        case Action::onOff: break;
    }

    return "midiOnOff";
}

juce::String MidiFootswitch::describe (Action action)
{
    switch (action)
    {
        case Action::nextPreset: return "next preset";
        case Action::previousPreset: return "previous preset";
        case Action::onOff: break;
    }

    return "on/off";
}

MidiFootswitch::MidiFootswitch (juce::AudioProcessor& processorToSwitch, juce::PropertySet& settingsToUse)
    : processor (processorToSwitch), settings (settingsToUse)
{
    // A missing or unreadable setting leaves that action at key 0, unassigned.
    for (int i = 0; i < numActions; ++i)
        if (const auto assignment = Assignment::fromText (settings.getValue (settingsKey (static_cast<Action> (i)))))
            assigned[static_cast<size_t> (i)] = keyOf (*assignment);

    openNewAlsaInputs();
    startTimerHz (dispatchesPerSecond);
}

MidiFootswitch::~MidiFootswitch()
{
    stopTimer();

    for (auto& input : alsaInputs)
        input->stop();
}

void MidiFootswitch::openNewAlsaInputs()
{
#if JUCE_LINUX || JUCE_BSD
    // Without ALSA's sequencer (no sound hardware, a container) the library would say so on
    // standard error at every look.
    if (! juce::File ("/dev/snd/seq").exists())
        return;
#endif

    for (const auto& info : juce::MidiInput::getAvailableDevices())
    {
        // Each device is remembered even when it fails to open, so a later scan does not try it
        // again.
        if (alsaInputInfos.contains (info))
            continue;

        alsaInputInfos.add (info);

        if (auto input = juce::MidiInput::openDevice (info.identifier, this))
        {
            input->start();
            alsaInputs.push_back (std::move (input));
        }
    }
}

void MidiFootswitch::learn (Action action)
{
    // Clearing caught drops a press left over from an earlier learn step before the new one
    // begins.
    caught = 0;
    learning = static_cast<int> (action);

    if (onLearningChanged)
        onLearningChanged();
}

void MidiFootswitch::cancelLearning()
{
    learning = -1;
    caught = 0;

    if (onLearningChanged)
        onLearningChanged();
}

std::optional<MidiFootswitch::Action> MidiFootswitch::getLearning() const noexcept
{
    const auto action = learning.load();
    return action < 0 ? std::nullopt : std::optional<Action> (static_cast<Action> (action));
}

std::optional<MidiFootswitch::Assignment> MidiFootswitch::getAssignment (Action action) const
{
    return assignmentOf (assigned[static_cast<size_t> (action)].load());
}

void MidiFootswitch::forgetAll()
{
    for (int i = 0; i < numActions; ++i)
        store (static_cast<Action> (i), std::nullopt);
}

void MidiFootswitch::store (Action action, const std::optional<Assignment>& assignment)
{
    assigned[static_cast<size_t> (action)] = assignment.has_value() ? keyOf (*assignment) : 0;

    if (assignment.has_value())
        settings.setValue (settingsKey (action), assignment->toText());
    else
        settings.removeValue (settingsKey (action));
}

void MidiFootswitch::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    handleMessage (message.getRawData(), static_cast<std::size_t> (message.getRawDataSize()));
}

void MidiFootswitch::handleMessage (const std::uint8_t* data, std::size_t size) noexcept
{
    // Messages shorter than three bytes are ignored; other message types of three bytes fall out
    // at the press test.
    if (size < 3)
        return;

    const auto status = data[0] & 0xf0;
    const auto channel = (data[0] & 0x0f) + 1;
    const auto number = data[1] & 0x7f;
    const auto value = data[2] & 0x7f;

    // Presses only: a control change at or past the middle, a note-on with a velocity.
    const bool isPress = (status == 0xb0 && value >= pressThreshold) || (status == 0x90 && value > 0);

    if (! isPress)
        return;

    Assignment assignment;
    assignment.kind = status == 0x90 ? Assignment::Kind::note : Assignment::Kind::controlChange;
    assignment.channel = channel;
    assignment.number = number;
    const auto key = keyOf (assignment);

    if (learning.load (std::memory_order_acquire) >= 0)
    {
        // The first press is the one taught; it switches nothing.
        std::uint32_t none = 0;
        // Only the first press is kept until the timer takes it: the exchange from 0 fails for
        // later ones.
        caught.compare_exchange_strong (none, key);
        return;
    }

    // Every action whose key matches counts the press, so duplicate keys read from the settings
    // all respond.
    for (size_t i = 0; i < assigned.size(); ++i)
        if (assigned[i].load (std::memory_order_relaxed) == key)
            presses[i].fetch_add (1, std::memory_order_release);
}

void MidiFootswitch::timerCallback()
{
    // 40 ticks at 20 per second is the two-second scan.
    if (++ticksSinceScan >= ticksPerScan)
    {
        ticksSinceScan = 0;
        openNewAlsaInputs();
    }

    dispatchPending();
}

void MidiFootswitch::dispatchPending()
{
    // Taking caught resets it; if learning was cancelled in the meantime, the caught key is simply
    // discarded.
    if (const auto key = caught.exchange (0); key != 0)
    {
        if (const auto action = getLearning())
        {
            // One message works one action: taught to a new one, it leaves the old.
            for (int i = 0; i < numActions; ++i)
                if (assigned[static_cast<size_t> (i)].load() == key)
                    store (static_cast<Action> (i), std::nullopt);

            store (*action, assignmentOf (key));
            learning = -1;

            if (onLearningChanged)
                onLearningChanged();
        }
    }

    for (int i = 0; i < numActions; ++i)
    {
        const auto count = presses[static_cast<size_t> (i)].exchange (0, std::memory_order_acquire);

        // Presses are replayed one by one, so two stomps between ticks toggle twice and leave the
        // effect as it was.
        for (int press = 0; press < count; ++press)
        {
            const auto action = static_cast<Action> (i);

            if (action == Action::onOff)
                toggleEffect();
            else if (onBrowse)
                onBrowse (action == Action::nextPreset);
        }
    }
}

void MidiFootswitch::toggleEffect()
{
    // As a click on the pedal's footswitch: one change the processor hears, faded by the units.
    for (auto* parameter : processor.getParameters())
    {
        // The isOn parameter is looked up by its ID on each toggle; if none matches, the press
        // does nothing.
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID == ParameterIds::isOn)
        {
            // The new value is either 0 or 1, the opposite of what isSwitchedOn reads from the
            // current normalized value, and setting it also informs the host.
            withId->setValueNotifyingHost (isSwitchedOn (withId->getValue()) ? 0.0f : 1.0f);
            return;
        }
    }
}
