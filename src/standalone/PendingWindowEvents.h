#pragma once

#include <juce_events/juce_events.h>

/** Hands the framework the window system's events that wait, already read, in the X client
    library's queue.

    The framework on X11 reads its connection when the connection's socket has something new. An
    event that arrives while the framework waits for the answer to a request of its own (the sync
    after destroying a window, after showing a picture) is read into the library's queue then, and
    the socket has nothing new afterwards: the event waits until the next one comes. A menu closed
    by a key left its picture on the window below (the expose event waited), and a click on the
    close button that came while the button painted its hover did nothing until a second click.

    Message thread; a look at the queue's length, many times a second, costs nothing.
*/
class PendingWindowEvents : private juce::Timer
{
public:
    PendingWindowEvents();
    ~PendingWindowEvents() override;

private:
    void timerCallback() override;

    static constexpr int looksPerSecond = 50;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PendingWindowEvents)
};
