#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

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

/** Delivers everything posted to the message queue before the call, and whatever that posts in
    turn before the marker arrives: a marker message posted now comes after all of them. Answers
    whether the marker arrived in time. For "nothing happened" checks, this is what makes sure that
    what was posted has run. */
inline bool drainMessageQueue (int timeoutMs = 2000)
{
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    return runMessageLoopUntil ([delivered] { return delivered->load(); }, timeoutMs);
}

/** Runs the message loop for a while without waiting for anything in particular: for stress
    tests that keep the message thread busy while other threads work. */
inline void pumpMessageLoopFor (int milliseconds)
{
    runMessageLoopUntil ([] { return false; }, milliseconds);
}
