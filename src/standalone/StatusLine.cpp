/*
 * A status strip polls the device keeper four times a second and repaints only when the shown text
 * or state changes. A message set from outside replaces the keeper's description until it is
 * cleared. The lamp follows the message or the device state, and the text is drawn brighter
 * whenever it is not the plain running description.
 */
#include "standalone/StatusLine.h"

#include "controls/widgets/Palette.h"

namespace
{
    // The lamp's colours: the pedal's own green is in its artwork, so these are plain signals.
    constexpr juce::uint32 runningLamp = 0xff3fbf4f;
    constexpr juce::uint32 waitingLamp = Palette::accent;
    constexpr juce::uint32 stoppedLamp = 0xffd83a2c;
    constexpr juce::uint32 messageLamp = 0xff4f8fdf;

    // Warnings are written brighter than the line's usual grey.
    constexpr juce::uint32 warningText = 0xfff0e6d0;

    constexpr int refreshesPerSecond = 4;
}

StatusLine::StatusLine (AudioDeviceKeeper& keeperToShow)
    : keeper (keeperToShow)
{
    setOpaque (true);
    // Refreshed once before the timer starts so the first paint already has text.
    refresh();
    startTimerHz (refreshesPerSecond);
}

StatusLine::~StatusLine()
{
    stopTimer();
}

void StatusLine::setMessage (const juce::String& text)
{
    message = text;
    refresh();
}

void StatusLine::timerCallback()
{
    refresh();
}

void StatusLine::refresh()
{
    const auto text = message.isNotEmpty() ? message : keeper.describe();
    const auto state = keeper.getState();

    // Compared with what is already shown, so an unchanging device costs no repaint.
    if (text != shownText || state != shownState)
    {
        shownText = text;
        shownState = state;
        repaint();
    }
}

void StatusLine::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (Palette::panel));
    g.setColour (juce::Colour (Palette::hairline));
    g.fillRect (getLocalBounds().removeFromTop (1));

    auto area = getLocalBounds().reduced (8, 0).withTrimmedTop (1);

    const bool isRunning = shownState == AudioDeviceKeeper::State::running;
    // A message wins over any state; otherwise running is green, waiting for a server amber,
    // anything else red.
    const auto lamp = message.isNotEmpty()                         ? messageLamp
        : isRunning                                                ? runningLamp
        : shownState == AudioDeviceKeeper::State::waitingForServer ? waitingLamp
                                                                   : stoppedLamp;

    const auto lampArea = area.removeFromLeft (10).toFloat().withSizeKeepingCentre (8.0f, 8.0f);
    g.setColour (juce::Colour (lamp));
    g.fillEllipse (lampArea);
    area.removeFromLeft (6);

    g.setColour (juce::Colour (isRunning && message.isEmpty() ? Palette::labelText : warningText));
    g.setFont (juce::Font (13.0f));
    // Kept to one line and squeezed horizontally to as little as 90% before the text is cut short.
    g.drawFittedText (shownText, area, juce::Justification::centredLeft, 1, 0.9f);
}
