#include "editor/GateLampComponent.h"

#include "processor/GateMarks.h"

#include <cmath>

GateLampComponent::GateLampComponent (juce::Image darkPicture, juce::Image litPicture)
    : dark (std::move (darkPicture)),
      lit (std::move (litPicture))
{
    setInterceptsMouseClicks (false, false);
}

void GateLampComponent::showGain (float gain)
{
    const auto newStep = stepForGain (gain);

    if (newStep == step)
        return;

    step = newStep;
    repaint();
}

int GateLampComponent::stepForGain (float gain) noexcept
{
    if (! (gain < 1.0f))
        return 0;

    // A gain of 0 (or below, which the gate never gives) is as closed as it gets.
    const auto decibels = gain > 0.0f ? 20.0f * std::log10 (gain) : GateMarks::closedBelowDecibels;
    const auto closedness = (GateMarks::openAboveDecibels - decibels)
        / (GateMarks::openAboveDecibels - GateMarks::closedBelowDecibels);
    return juce::roundToInt (juce::jlimit (0.0f, 1.0f, closedness) * static_cast<float> (brightestStep));
}

void GateLampComponent::paint (juce::Graphics& g)
{
    // The pictures are drawn at twice the on-screen size, like the rest of the pedal.
    const auto drawPicture = [&] (const juce::Image& picture) {
        g.drawImage (picture, 0, 0, getWidth(), getHeight(), 0, 0, picture.getWidth(), picture.getHeight());
    };

    g.setOpacity (1.0f);
    drawPicture (dark);

    if (step > 0)
    {
        g.setOpacity (static_cast<float> (step) / static_cast<float> (brightestStep));
        drawPicture (lit);
    }
}
