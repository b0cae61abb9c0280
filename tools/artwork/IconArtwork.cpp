/*
 * Draws the desktop icon at one requested size by scaling every coordinate, radius and stroke
 * width by that size, with most line widths and blur radii floored to a minimum so small icons
 * keep visible strokes. drawIcon clears a square ARGB image and paints four layers in a fixed
 * order (enclosure, lamp, knob, wave), each covering what came before; the knob, drawn after the
 * lamp, covers any part of the lamp's halo that reaches it. The helpers share no state; each reads
 * only the size and the shared colours and material functions.
 */
#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
    namespace
    {
        // The pedal seen from above as a desktop icon: the petrol-blue enclosure, the threshold
        // knob and the lit lamp, and the logo's wave that rings out into a flat, quiet line.
        // Drawn in units of the icon's size, so each size is drawn sharp rather than scaled.
        void drawEnclosure (juce::Graphics& g, float size)
        {
            // The body rectangle is given in fractions of the icon and then scaled; at 48 pixels
            // it is 38.4 by 42.24 pixels at (4.8, 2.88), with corners of radius 5.76.
            const auto body = juce::Rectangle<float> (0.10f, 0.06f, 0.80f, 0.88f) * size;
            juce::Path shape;
            shape.addRoundedRectangle (body, size * 0.12f);

            // The floor of one pixel keeps a shadow at the smallest size: at 48 pixels the blur of
            // 1.44 and the drop of 0.72 both round to 1.
            drawDropShadow (g, shape, juce::Colours::black.withAlpha (0.55f), juce::jmax (1, juce::roundToInt (size * 0.03f)),
                            { 0, juce::roundToInt (size * 0.015f) });

            // The paint texture is made square at the icon's size, never under 8 pixels, with a
            // fixed seed argument.
            const auto textureSize = juce::jmax (8, juce::roundToInt (size));
            fillWithImage (g, shape, makeMetallicPaint (textureSize, textureSize, colours::paint, 7u));

            // The light from above and to the left, as on the pedal.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), body.getX(), body.getY(),
                                                     juce::Colours::black.withAlpha (0.22f), body.getRight(), body.getBottom(), false));
            // The same shape is filled a second time with the diagonal light gradient, on top of
            // the textured paint.
            g.fillPath (shape);
            drawBevel (g, shape, juce::jmax (1.0f, size * 0.012f), juce::Colours::white.withAlpha (0.45f), juce::Colours::black.withAlpha (0.5f));
        }

        void drawKnob (juce::Graphics& g, float size)
        {
            // The knob sits above centre: its cap spans from 0.18 to 0.56 of the height, which
            // leaves the lower part for the wave.
            const juce::Point<float> centre (0.5f * size, 0.37f * size);
            const auto radius = 0.19f * size;

            juce::Path cap;
            cap.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
            drawDropShadow (g, cap, juce::Colours::black.withAlpha (0.6f), juce::jmax (1, juce::roundToInt (size * 0.025f)),
                            { juce::roundToInt (size * 0.01f), juce::roundToInt (size * 0.02f) });

            // The gradient is radial, centred above and left of the knob's centre and reaching to
            // a point below and right, so the cap reads as lit from the upper left.
            juce::ColourGradient metal (juce::Colour (0xfff4f4f2), centre.x - radius * 0.5f, centre.y - radius * 0.6f,
                                        juce::Colour (0xff5d6266), centre.x + radius * 0.7f, centre.y + radius, true);
            metal.addColour (0.55, juce::Colour (0xffb8bcbe));
            g.setGradientFill (metal);
            g.fillPath (cap);
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.strokePath (cap, juce::PathStrokeType (juce::jmax (1.0f, size * 0.008f)));

            // The pointer at twelve o'clock less a little: the default threshold.
            const auto angle = juce::degreesToRadians (-20.0f);
            // Sine for x and minus cosine for y make the angle run clockwise from straight up with
            // y growing downward, so -20 degrees leans the pointer left of twelve.
            const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
            g.setColour (juce::Colour (0xff1b1d20));
            // The line runs from a quarter to nine tenths of the radius, so it touches neither the
            // centre nor the rim.
            g.drawLine ({ centre + direction * (radius * 0.25f), centre + direction * (radius * 0.9f) }, juce::jmax (1.5f, size * 0.03f));
        }

        void drawLamp (juce::Graphics& g, float size)
        {
            // The lamp sits to the upper right of the knob, near the enclosure's top edge.
            const juce::Point<float> centre (0.76f * size, 0.15f * size);
            const auto radius = 0.055f * size;
            // The halo gradient fades to transparent at 2.4 radii, and the ellipse filled with it
            // is 4.8 radii across, so its edge falls just where the gradient reaches transparent.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x99ff3a1c), centre, juce::Colour (0x00ff3a1c),
                                                     centre.translated (radius * 2.4f, 0.0f), true));
            g.fillEllipse (juce::Rectangle<float> (radius * 4.8f, radius * 4.8f).withCentre (centre));
            // The lens gradient starts a little up and left of the centre, giving the lens a
            // highlight on the lit side.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffe0c8), centre.translated (-radius * 0.3f, -radius * 0.3f),
                                                     juce::Colour (0xffd2180c), centre.translated (radius, radius), true));
            g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        }

        /** The logo's wave: a plucked note ringing out on the left, then a quiet flat line where
            the noise between the notes has gone. */
        void drawWave (juce::Graphics& g, float size)
        {
            // The wave's baseline at 0.76 of the height lies below the knob, whose cap ends at
            // 0.56.
            const auto left = 0.20f * size, right = 0.80f * size, middle = 0.76f * size;
            const auto amplitude = 0.10f * size;
            juce::Path wave;
            wave.startNewSubPath (left, middle);

            constexpr int steps = 160;

            for (int i = 1; i <= steps; ++i)
            {
                const auto t = static_cast<float> (i) / steps;
                // For t under 0.62 the line is a sine of 5.2 cycles over the full width under an
                // exponential decay; past that it is flat at the baseline. At t = 0.62 the decay
                // has fallen to about 0.12, so the step down to the flat line is small.
                const auto ringing = t < 0.62f ? std::exp (-t * 3.4f) * std::sin (t * 2.0f * juce::MathConstants<float>::pi * 5.2f) : 0.0f;
                wave.lineTo (left + (right - left) * t, middle - amplitude * ringing);
            }

            // At 48 pixels the width is 1.68, just over its floor of 1.6.
            const auto width = juce::jmax (1.6f, size * 0.035f);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            // The shadow stroke is 1.6 times wider and shifted down by a hundredth of the size,
            // and is drawn before the amber stroke so that stroke lies over it.
            g.strokePath (wave, juce::PathStrokeType (width * 1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                          juce::AffineTransform::translation (0.0f, size * 0.01f));
            g.setColour (colours::amber);
            g.strokePath (wave, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    juce::Image drawIcon (int size)
    {
        // The image starts cleared, so everything outside the rounded enclosure and its shadow
        // stays transparent.
        juce::Image icon (juce::Image::ARGB, size, size, true);
        juce::Graphics g (icon);
        const auto s = static_cast<float> (size);

        drawEnclosure (g, s);
        drawLamp (g, s);
        drawKnob (g, s);
        drawWave (g, s);
        return icon;
    }
}
