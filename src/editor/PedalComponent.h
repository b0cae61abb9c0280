#pragma once

#include "editor/GateLampComponent.h"
#include "editor/KnobComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The stomp-box below the tool bar: the pedal picture with the threshold knob, the on/off lamp,
    the gate lamp and the treadle footswitch at fixed positions on it.

    Holds no parameter logic: the editor binds the knob and the on/off lamp to the parameters,
    feeds the gate lamp the processor's gain and gives the footswitch its click action. Message
    thread only.
*/
class PedalComponent : public juce::Component
{
public:
    PedalComponent();
    ~PedalComponent() override;

    KnobComponent& getKnob() noexcept { return *knob; }
    juce::ImageButton& getFootswitch() noexcept { return footswitch; }
    juce::ImageButton& getLed() noexcept { return led; }
    GateLampComponent& getGateLamp() noexcept { return gateLamp; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<KnobComponent> knob;
    juce::ImageButton footswitch;
    juce::ImageButton led;
    GateLampComponent gateLamp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalComponent)
};
