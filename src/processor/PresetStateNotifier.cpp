#include "processor/PresetStateNotifier.h"

PresetStateNotifier::PresetStateNotifier (std::function<void()> deliverOnMessageThread)
    : deliver (std::move (deliverOnMessageThread))
{
}

PresetStateNotifier::~PresetStateNotifier()
{
    cancelPendingUpdate();
}

void PresetStateNotifier::notify()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        deliver();
    else
        triggerAsyncUpdate();
}

void PresetStateNotifier::handleAsyncUpdate()
{
    deliver();
}
