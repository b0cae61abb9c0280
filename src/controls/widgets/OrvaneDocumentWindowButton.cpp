/*
 * Paints a title-bar button from the colour and two glyph paths fixed at construction, showing the
 * toggled path while the toggle state is on.
 */
#include "controls/widgets/OrvaneDocumentWindowButton.h"

#include "controls/widgets/Palette.h"

OrvaneDocumentWindowButton::OrvaneDocumentWindowButton (const juce::String& name, juce::Colour buttonColour,
                                                        const juce::Path& normal, const juce::Path& toggled)
    : juce::Button (name),
      colour (buttonColour),
      normalShape (normal),
      toggledShape (toggled)
{
}

void OrvaneDocumentWindowButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The dark grey of the title bar the button sits on.
    const juce::Colour background (Palette::titleBar);
    g.fillAll (background);

    // isEnabled() already answers false when any ancestor is disabled.
    auto drawingColour = (! isEnabled() || shouldDrawButtonAsDown) ? colour.withAlpha (0.6f) : colour;

    // Hover swaps the roles: the whole button becomes the colour tile and the glyph takes the
    // title-bar grey.
    if (shouldDrawButtonAsHighlighted)
    {
        g.fillAll (drawingColour);
        drawingColour = background;
    }

    g.setColour (drawingColour);

    const auto& shape = getToggleState() ? toggledShape : normalShape;
    // The glyph box is a square as tall as the button, centred, then shrunk by 30% of that side on
    // every edge, so at 24 px high the glyph fits in 9.6 px.
    const auto side = getHeight();
    // clang-format off
    const auto area = juce::Rectangle<int> (side, side).withCentre (getLocalBounds().getCentre())
                          .toFloat()
                          .reduced (static_cast<float> (side) * 0.3f);
    // clang-format on

    g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
}
