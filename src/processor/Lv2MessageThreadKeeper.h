#pragma once

#include <memory>

/** Keeps the framework and the message thread its LV2 client runs for the plug-in's instances
    alive for as long as it exists, whatever instance goes meanwhile.

    Destroying the last instance ends that thread and waits for it; a caller that holds the thread
    between messages while an instance goes holds one of these around the lock, so the end comes
    after the lock is let go. Built into the LV2 target alone, on whichever thread the host uses.
*/
class Lv2MessageThreadKeeper
{
public:
    Lv2MessageThreadKeeper();
    ~Lv2MessageThreadKeeper();

    Lv2MessageThreadKeeper (const Lv2MessageThreadKeeper&) = delete;
    Lv2MessageThreadKeeper& operator= (const Lv2MessageThreadKeeper&) = delete;

private:
    struct Kept;
    std::unique_ptr<Kept> kept;
};
