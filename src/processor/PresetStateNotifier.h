#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/** Carries a "preset state changed" notice from any thread to the message thread.

    A notice raised on the message thread is delivered at once, one per call. From any other
    thread the notices are gathered into one posted message: the audio or host thread never
    touches a component. The posted message shares a small target with the notifier, so the
    notifier may be destroyed on any thread, even while its message is being delivered.
*/
class PresetStateNotifier
{
public:
    /** @param deliver  runs on the message thread only */
    explicit PresetStateNotifier (std::function<void()> deliver);
    ~PresetStateNotifier();

    void notify();

private:
    struct Target
    {
        std::mutex lock;
        std::function<void()> deliver;
        std::atomic<bool> messagePending { false };

        void deliverIfAttached();
    };

    std::shared_ptr<Target> target;

    JUCE_DECLARE_NON_COPYABLE (PresetStateNotifier)
};
