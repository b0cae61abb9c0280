/*
 * A notice strip, pale yellow with a dark one-pixel bottom edge, shows the muted-input notice on
 * the left and a settings button on the right. A click on the button is passed on to whatever
 * onSettingsRequested holds.
 */
#include "standalone/MutedInputBar.h"

MutedInputBar::MutedInputBar()
    : notice ("notice", "Audio input is muted to avoid feedback loop"),
      settingsButton ("Settings...")
{
    setOpaque (true);
    notice.setColour (juce::Label::textColourId, juce::Colours::black);
    // The callback is looked up at click time, so it may be set after construction; while it is
    // unset the click does nothing.
    settingsButton.onClick = [this] {
        if (onSettingsRequested)
            onSettingsRequested();
    };

    addAndMakeVisible (notice);
    addAndMakeVisible (settingsButton);
}

MutedInputBar::~MutedInputBar() = default;

void MutedInputBar::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (juce::Colours::darkgoldenrod);
    g.fillRect (area.removeFromBottom (1));
    g.setColour (juce::Colours::lightgoldenrodyellow);
    g.fillRect (area);
}

void MutedInputBar::resized()
{
    auto area = getLocalBounds().reduced (5);
    settingsButton.setBounds (area.removeFromRight (70));
    notice.setBounds (area);
}
