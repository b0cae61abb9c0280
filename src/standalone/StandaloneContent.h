#pragma once

#include "standalone/MutedInputBar.h"
#include "standalone/StandaloneHost.h"
#include "standalone/StatusLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** What the application's window holds: the bar about the muted input when it is muted, the
    plug-in window as a host shows it, and the status line under it. Sized to hold them. */
class StandaloneContent : public juce::Component,
                          private juce::Value::Listener
{
public:
    explicit StandaloneContent (StandaloneHost& hostToShow);
    ~StandaloneContent() override;

    /** Called when the player asks for the audio settings from the muted-input bar. */
    std::function<void()> onSettingsRequested;

    StatusLine& getStatusLine() noexcept { return statusLine; }

    void resized() override;

private:
    void valueChanged (juce::Value& value) override;
    void updateSize();

    StandaloneHost& host;
    MutedInputBar mutedBar;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    StatusLine statusLine;
    juce::Value inputMuted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneContent)
};
