/*
 * The application object owns the settings store, the single window and the window-event poller.
 * Any number of instances may run at once.
 */
#pragma once

#include "standalone/PendingWindowEvents.h"
#include "standalone/StandaloneWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The standalone application: one window playing the plug-in live, its settings kept in
    ~/.config/Stillwave.settings. */
class StandaloneApplication : public juce::JUCEApplication
{
public:
    StandaloneApplication();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    /* Each launch runs as its own process, so a second launch is not reported to this one. */
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<PendingWindowEvents> pendingWindowEvents;
};
