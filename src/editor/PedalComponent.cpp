#include "editor/PedalComponent.h"

#include <BinaryData.h>

namespace
{
    // Decoded for each window rather than kept in the framework's image cache: that cache keeps
    // images on a timer, which a plug-in's framework, shut down on the host's thread when the
    // last instance goes, would find still running there.
    juce::Image resourceImage (const char* data, int size)
    {
        return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    }

    // The artwork is drawn at twice its on-screen size; the buttons scale it down to fit.
    void setPictures (juce::ImageButton& button, const juce::Image& normal, const juce::Image& down)
    {
        const auto noTint = juce::Colours::transparentBlack;
        button.setImages (false, true, true,
                          normal, 1.0f, noTint,
                          juce::Image(), 1.0f, noTint,
                          down, 1.0f, noTint,
                          0.0f);
    }
}

PedalComponent::PedalComponent()
    : footswitch (juce::String()),
      led (juce::String()),
      gateLamp (resourceImage (BinaryData::gatedark_png, BinaryData::gatedark_pngSize),
                resourceImage (BinaryData::gatelit_png, BinaryData::gatelit_pngSize))
{
    constexpr int lastKnobFrame = 100;
    knob = std::make_unique<KnobComponent> (resourceImage (BinaryData::knob_png, BinaryData::knob_pngSize), lastKnobFrame);
    knob->setDoubleClickReturnValue (true, 0.5);
    knob->enablePopupDisplay (this);

    setPictures (led, resourceImage (BinaryData::lightoff_png, BinaryData::lightoff_pngSize),
                 resourceImage (BinaryData::lighton_png, BinaryData::lighton_pngSize));
    // The lamp only shows the switch state; a click there must not toggle the effect.
    led.setInterceptsMouseClicks (false, false);

    setPictures (footswitch, resourceImage (BinaryData::switchup_png, BinaryData::switchup_pngSize),
                 resourceImage (BinaryData::switchdown_png, BinaryData::switchdown_pngSize));

    // The on/off lamp is added last so that it stays on top of everything; the gate lamp
    // overlaps nothing.
    addAndMakeVisible (footswitch);
    addAndMakeVisible (*knob);
    addAndMakeVisible (gateLamp);
    addAndMakeVisible (led);
}

PedalComponent::~PedalComponent() = default;

void PedalComponent::paint (juce::Graphics& g)
{
    // The cache keeps the decoded picture, so fetching it on every paint (the gate lamp's corner
    // included) costs a look-up.
    const auto picture = resourceImage (BinaryData::pedal_png, BinaryData::pedal_pngSize);
    g.drawImage (picture, 0, 0, getWidth(), getHeight(), 0, 0, picture.getWidth(), picture.getHeight());
}

void PedalComponent::resized()
{
    // Fixed positions on the printed pedal, whatever the pedal's own size.
    led.setBounds (179, 9, 39, 39);
    knob->setBounds (148, 46, 99, 99);
    footswitch.setBounds (64, 165, 275, 265);
    // Over its bezel, printed low on the left beside the output's legend.
    gateLamp.setBounds (67, 122, 39, 39);
}
