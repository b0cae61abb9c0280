#pragma once

#include "standalone/StandaloneContent.h"
#include "standalone/StandaloneHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The application's one window: the title bar with its Options button, and the content (the
    plug-in window between the muted-input bar and the status line). Closing it quits. */
class StandaloneWindow : public juce::DocumentWindow
{
public:
    StandaloneWindow (const juce::String& title, juce::PropertySet& settings);
    ~StandaloneWindow() override;

    StandaloneHost& getHost() noexcept { return *host; }

    void showAudioSettings();

    void closeButtonPressed() override;
    void resized() override;

    static constexpr const char* windowXKey = "windowX";
    static constexpr const char* windowYKey = "windowY";

private:
    void showOptionsMenu();
    void handleMenuResult (int result);
    void showLearning();
    void placeOnScreen (juce::PropertySet& settings);

    std::unique_ptr<StandaloneHost> host;
    juce::TextButton optionsButton { "Options" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
