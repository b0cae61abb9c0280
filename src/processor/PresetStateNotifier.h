#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Carries a "preset state changed" notice from any thread to the message thread.

    A notice raised on the message thread is delivered at once, one per call. From any other
    thread the notices are gathered into one asynchronous update: the audio or host thread never
    touches a component, so it cannot race with an editor being deleted on the message thread.
*/
class PresetStateNotifier : private juce::AsyncUpdater
{
public:
    /** @param deliver  runs on the message thread only */
    explicit PresetStateNotifier (std::function<void()> deliver);
    ~PresetStateNotifier() override;

    void notify();

private:
    void handleAsyncUpdate() override;

    std::function<void()> deliver;

    JUCE_DECLARE_NON_COPYABLE (PresetStateNotifier)
};
