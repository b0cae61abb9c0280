#pragma once

#include "standalone/AudioDeviceKeeper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The slim line under the plug-in window that says what plays: the device type, device, rate
    and block size with a green lamp while audio runs; a red lamp and what is missing when it
    does not, and an amber one while a JACK server is awaited. Below the plug-in's own area, so
    the pedal looks as it does in a host.

    Message thread only; it looks at the device keeper a few times a second.
*/
class StatusLine : public juce::Component,
                   private juce::Timer
{
public:
    static constexpr int height = 22;

    explicit StatusLine (AudioDeviceKeeper& keeperToShow);
    ~StatusLine() override;

    /** A passing message that takes the line's place for a moment, such as a MIDI assignment
        being learnt; an empty text gives the line back. */
    void setMessage (const juce::String& text);

    juce::String getText() const { return shownText; }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void refresh();

    AudioDeviceKeeper& keeper;
    juce::String shownText, message;
    AudioDeviceKeeper::State shownState = AudioDeviceKeeper::State::noDevice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusLine)
};
