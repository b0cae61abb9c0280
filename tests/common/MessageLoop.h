#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
    // The framework's own single-step dispatcher. Plug-in builds compile without modal loops, so
    // runDispatchLoopUntil is not there; tests pump the queue with this instead.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Runs the message loop of the calling (message) thread until the condition holds or the time
    runs out; answers whether the condition held. */
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 2000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Delivers whatever is queued now, and whatever that queues in turn, for a short while. */
inline void drainMessageQueue (int forMs = 50)
{
    runMessageLoopUntil ([] { return false; }, forMs);
}
