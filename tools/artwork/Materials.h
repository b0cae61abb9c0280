#pragma once

#include <juce_graphics/juce_graphics.h>

/** Shared materials, lighting and finishing touches for the pedal artwork.

    Every picture is lit the same way, from above and a little to the left (a stage light in
    front of the player), so that the knob, the lamp, the treadle and the enclosure read as one
    object once they are stacked in the editor.
*/
namespace artwork
{
    namespace colours
    {
        // The enclosure's deep petrol-blue metallic finish.
        inline const juce::Colour paint { 0xff1f4c60 };
        // Silk-screen ink and the warm accent the plug-in's controls use too.
        inline const juce::Colour ink { 0xffeee6d3 };
        inline const juce::Colour amber { 0xffe19f11 };
        inline const juce::Colour rubber { 0xff141416 };
        inline const juce::Colour cavity { 0xff060607 };
    }

    /** Unit vector towards the light in image space (y grows downwards), plus its height. */
    struct Light
    {
        float x = -0.36f, y = -0.62f, z = 0.70f;
    };

    /** Deterministic white noise in 0 ... 1, so every run draws the same pixels. */
    float hashNoise (int x, int y, juce::uint32 seed) noexcept;

    /** Car-style metallic paint: the base colour with fine flakes and a faint cloudiness. */
    juce::Image makeMetallicPaint (int width, int height, juce::Colour base, juce::uint32 seed);

    /** Brushed metal with its grain running horizontally. */
    juce::Image makeBrushedMetal (int width, int height, juce::Colour base, juce::uint32 seed);

    /** Fills a path with a texture image laid at the origin of the graphics context. */
    void fillWithImage (juce::Graphics& g, const juce::Path& path, const juce::Image& texture);

    /** A soft shadow cast by the path onto whatever lies beneath it. */
    void drawDropShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset);

    /** A soft shadow inside the path, as in a recess whose upper rim hides the light. */
    void drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset);

    /** Catches the light on the upper rim of a raised edge and darkens the lower one. */
    void drawBevel (juce::Graphics& g, const juce::Path& path, float width, juce::Colour light, juce::Colour dark);

    /** The artwork's fonts come from the DejaVu family so that the pictures redraw identically. */
    juce::Font makeFont (float height, bool bold, bool condensed, float extraKerning = 0.0f);

    /** Silk-screened lettering: ink with a hair of shadow where it sits on the paint. */
    void drawPrintedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                          juce::Rectangle<float> area, juce::Justification justification, juce::Colour ink);

    /** Lettering cut into the surface: dark inside, with the lower edge catching the light. */
    void drawEngravedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                           juce::Rectangle<float> area, juce::Justification justification, juce::Colour surface);

    /** A cross-head screw sunk in the enclosure. */
    void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

    /** The software renderer's 8-bit blending loses a step of alpha with every translucent layer
        drawn over an opaque one; this makes the area of the path exactly as opaque as its
        coverage again, keeping the colours. */
    void restoreOpacity (juce::Image& image, const juce::Path& opaqueArea);

    /** Writes a PNG, replacing the file; answers whether it worked. */
    bool writePng (const juce::Image& image, const juce::File& file);

    float smoothStep (float edge0, float edge1, float x) noexcept;
}
