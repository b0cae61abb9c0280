#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A title-bar button (close, minimise, maximise) drawn as a flat glyph on the dark title bar;
    hovering turns it into a coloured tile with the glyph cut out of it. */
class OrvaneDocumentWindowButton : public juce::Button
{
public:
    OrvaneDocumentWindowButton (const juce::String& name, juce::Colour colour,
                                const juce::Path& normalShape, const juce::Path& toggledShape);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const juce::Colour colour;
    const juce::Path normalShape, toggledShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneDocumentWindowButton)
};
