// The framework's message thread for plug-ins is declared with the X window system's types, which
// only this file sees: they would otherwise reach everything the entry points include.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "processor/Lv2MessageThreadKeeper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

struct Lv2MessageThreadKeeper::Kept
{
    // In the order the framework's instances hold them, so they end in the same order.
    juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<juce::MessageThread> messageThread;
};

Lv2MessageThreadKeeper::Lv2MessageThreadKeeper() : kept (std::make_unique<Kept>()) {}

Lv2MessageThreadKeeper::~Lv2MessageThreadKeeper() = default;
