#include "processor/PresetStateNotifier.h"

PresetStateNotifier::PresetStateNotifier (std::function<void()> deliverOnMessageThread)
    : target (std::make_shared<Target>())
{
    target->deliver = std::move (deliverOnMessageThread);
}

PresetStateNotifier::~PresetStateNotifier()
{
    // Waits for a delivery under way; a message still queued then finds nothing to call.
    const std::lock_guard<std::mutex> guard (target->lock);
    target->deliver = nullptr;
}

void PresetStateNotifier::notify()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        target->deliverIfAttached();
        return;
    }

    // One message in the queue at a time is enough: it reports the latest state.
    if (target->messagePending.exchange (true))
        return;

    const auto posted = juce::MessageManager::callAsync ([shared = target]
    {
        shared->messagePending = false;
        shared->deliverIfAttached();
    });

    if (! posted)
        target->messagePending = false;
}

void PresetStateNotifier::Target::deliverIfAttached()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (deliver)
        deliver();
}
