/*
 * Builds the standalone application's audio settings panel: an instrument input choice and a
 * feedback-loop mute toggle in a header, above the framework's device selector. Both controls act
 * on the host, the choice through its setter and the toggle by sharing the host's mute value. The
 * panel's height always follows the selector's plus the header, and a flag set during layout keeps
 * the two from resizing each other in a loop.
 */
#include "standalone/AudioSettingsPanel.h"

namespace
{
    // Combo box item ids are the index plus one, since an id of zero means nothing selected;
    // stereo, at index 2, is id 3.
    constexpr InputChoice offeredChoices[] = { InputChoice::input1, InputChoice::input2, InputChoice::stereo };
    constexpr int panelWidth = 500;
}

AudioSettingsPanel::AudioSettingsPanel (StandaloneHost& hostToSet)
    : host (hostToSet),
      inputLabel ("inputLabel", "Instrument:"),
      muteLabel ("muteLabel", "Feedback Loop:"),
      muteButton ("Mute audio input"),
      // Two channels each way; MIDI is read from every input the application sees, so the
      // selector's MIDI lists are left out.
      deviceSelector (host.getDeviceManager(), 0, AudioDeviceKeeper::numChannels, 0, AudioDeviceKeeper::numChannels,
                      false, false, true, false)
{
    setOpaque (true);

    for (size_t i = 0; i < std::size (offeredChoices); ++i)
        inputChoice.addItem (InputChoices::describe (offeredChoices[i]), static_cast<int> (i) + 1);

    // A host choice not offered here leaves nothing selected, and no notification is sent, so the
    // host is not set back to its own value.
    for (size_t i = 0; i < std::size (offeredChoices); ++i)
        if (offeredChoices[i] == host.getInputChoice())
            inputChoice.setSelectedId (static_cast<int> (i) + 1, juce::dontSendNotification);

    inputChoice.onChange = [this] {
        const auto index = inputChoice.getSelectedId() - 1;

        // With nothing selected the id is 0 and the index -1, which is skipped.
        if (index >= 0 && index < static_cast<int> (std::size (offeredChoices)))
            host.setInputChoice (offeredChoices[index]);
    };

    muteButton.setClickingTogglesState (true);
    // The button and the host share one value, so a change on either side shows on the other.
    muteButton.getToggleStateValue().referTo (host.getMuteInputValue());

    inputLabel.attachToComponent (&inputChoice, true);
    muteLabel.attachToComponent (&muteButton, true);
    inputLabel.setJustificationType (juce::Justification::centredRight);
    muteLabel.setJustificationType (juce::Justification::centredRight);

    addAndMakeVisible (inputChoice);
    addAndMakeVisible (muteButton);
    addAndMakeVisible (deviceSelector);

    // Laid out once at a generous height, then cut to what the selector took.
    setSize (panelWidth, 550);
    setSize (panelWidth, deviceSelector.getHeight() + getHeaderHeight());
}

AudioSettingsPanel::~AudioSettingsPanel() = default;

int AudioSettingsPanel::getHeaderHeight() const
{
    // The header holds two rows; with items 24 high it is 72 tall, the choice at y 12 and the
    // toggle at y 48.
    return deviceSelector.getItemHeight() * 3;
}

void AudioSettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void AudioSettingsPanel::resized()
{
    // The selector's new bounds would otherwise reach childBoundsChanged and resize the panel in
    // the middle of its own layout.
    const juce::ScopedValueSetter<bool> scope (resizing, true);
    auto area = getLocalBounds();
    auto header = area.removeFromTop (getHeaderHeight());
    const auto itemHeight = deviceSelector.getItemHeight();
    const auto left = header.proportionOfWidth (0.35f);
    const auto width = header.proportionOfWidth (0.60f);

    inputChoice.setBounds (left, itemHeight / 2, width, itemHeight);
    muteButton.setBounds (left, itemHeight * 2, width, itemHeight);
    deviceSelector.setBounds (area);
}

void AudioSettingsPanel::childBoundsChanged (juce::Component* child)
{
    // The selector grows and shrinks with what the chosen device type offers.
    if (! resizing && child == &deviceSelector)
        setSize (getWidth(), deviceSelector.getHeight() + getHeaderHeight());
}
