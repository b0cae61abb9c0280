/*
 * Paints the foot-switch plate as a transparent ARGB image in two states. drawPlate renders the
 * resting plate once, layering metallic paint, a diagonal light falloff, the logo, the wave mark,
 * two captions and the ribbed rubber pad, with a bevel and outline on top. drawTreadle gives that
 * image a drop shadow and then either draws it unchanged or squashes it vertically into the
 * pressed rectangle and darkens it. Each state ends with restoreOpacity on the outline the plate
 * then occupies.
 */
#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
    namespace
    {
        using namespace geometry;
        // One corner radius for every outline platePath builds, so fill, clip, shadow and bevel
        // line up exactly.
        constexpr float plateCorner = 24.0f;

        juce::Path platePath (juce::Rectangle<float> area)
        {
            juce::Path path;
            path.addRoundedRectangle (area, plateCorner);
            return path;
        }

        // The stylised mark: a ragged, noisy wave that settles into a still line.
        juce::Path waveMark (float left, float right, float centreY)
        {
            juce::Path wave;
            wave.startNewSubPath (left, centreY);

            // One point per pixel; t runs from 0 to 1, so right must exceed left.
            for (auto x = left; x <= right; x += 1.0f)
            {
                const auto t = (x - left) / (right - left);
                // The envelope is 13 px at the left and reaches zero at t ≈ 0.59, after which the
                // line is flat. At t = 0.3 it is 13 × 0.49^1.6 ≈ 4.2 px. On the 300-px mark drawn
                // by drawPlate, the flat part starts about 176 px in.
                const auto envelope = 13.0f * std::pow (juce::jmax (0.0f, 1.0f - t * 1.7f), 1.6f);
                // Two sines at unrelated rates make the ripple irregular. Together they swing at
                // most ±1.35, so the largest offset is about 17.6 px.
                const auto ripple = std::sin (t * 58.0f) + 0.35f * std::sin (t * 151.0f + 1.3f);
                wave.lineTo (x, centreY + envelope * ripple);
            }

            // Replaces the centre line with the outline of a 3.4-px stroke, so callers fill the
            // result rather than stroke it.
            juce::PathStrokeType (3.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (wave, wave);
            return wave;
        }

        void drawRubberPad (juce::Graphics& g, juce::Rectangle<float> pad)
        {
            juce::Path outline;
            outline.addRoundedRectangle (pad, 18.0f);
            // The shadow goes first, so the pad's fill covers all but its edge.
            drawDropShadow (g, outline, juce::Colours::black.withAlpha (0.55f), 6, { 0, 3 });

            g.setGradientFill (juce::ColourGradient (colours::rubber.brighter (0.25f), pad.getX(), pad.getY(),
                                                     colours::rubber.darker (0.4f), pad.getX(), pad.getBottom(), false));
            g.fillPath (outline);

            // Moulded ribs give the foot grip; each catches a line of light on its upper face.
            const auto ribArea = pad.reduced (16.0f, 14.0f);
            // The 13 ribs share the inset area equally, and each is 58% of its pitch tall. With
            // the 248-px pad from drawPlate the area is 220 px high, so the pitch is ≈ 16.9 px and
            // each rib ≈ 9.8 px.
            constexpr int ribs = 13;
            const auto pitch = ribArea.getHeight() / static_cast<float> (ribs);

            for (int rib = 0; rib < ribs; ++rib)
            {
                const juce::Rectangle<float> r { ribArea.getX(), ribArea.getY() + pitch * static_cast<float> (rib), ribArea.getWidth(), pitch * 0.58f };
                g.setColour (juce::Colours::black.withAlpha (0.7f));
                // A dark copy 2 px lower, painted before the rib, reads as the groove's shadow. A
                // radius of half the height gives round ends.
                g.fillRoundedRectangle (r.translated (0.0f, 2.0f), r.getHeight() * 0.5f);
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3b3f), r.getX(), r.getY(),
                                                         juce::Colour (0xff111113), r.getX(), r.getBottom(), false));
                g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
            }

            drawBevel (g, outline, 3.0f, juce::Colours::white.withAlpha (0.22f), juce::Colours::black.withAlpha (0.6f));
        }

        /** The plate at rest, without its shadow, on a transparent image. */
        juce::Image drawPlate()
        {
            // Cleared to transparent, so everything outside the rounded outline stays clear for
            // the shadow behind it.
            juce::Image image (juce::Image::ARGB, treadleWidth, treadleHeight, true);
            juce::Graphics g (image);
            const auto plate = treadleAtRest;
            const auto body = platePath (plate);

            fillWithImage (g, body, makeMetallicPaint (treadleWidth, treadleHeight, colours::paint, 29));

            {
                // The clip to the outline ends with this block.
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (body);
                // Light from the top-left: 14% white there, transparent at 45% of the way, and 30%
                // black at the bottom-right.
                juce::ColourGradient falloff (juce::Colours::white.withAlpha (0.14f), plate.getX(), plate.getY(),
                                              juce::Colours::black.withAlpha (0.30f), plate.getRight(), plate.getBottom(), false);
                falloff.addColour (0.45, juce::Colours::transparentBlack);
                g.setGradientFill (falloff);
                g.fillRect (plate);
            }

            const auto centreX = plate.getCentreX();
            const auto logoFont = makeFont (62.0f, true, false, 0.06f);

            juce::GlyphArrangement glyphs;
            // A 70-px box 30 px below the top and 20 px in from each side, on one line.
            glyphs.addFittedText (logoFont, "STILLWAVE", plate.getX() + 20.0f, plate.getY() + 30.0f, plate.getWidth() - 40.0f, 70.0f,
                                  juce::Justification::centred, 1, 1.0f);
            juce::Path logo;
            glyphs.createPath (logo);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            // A 45% black copy 2 px lower comes first. The logo itself then gets a vertical
            // gradient (x fixed at 0) from white at 40 px below the top to ink at 95 px.
            g.fillPath (logo, juce::AffineTransform::translation (0.0f, 2.0f));
            g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, plate.getY() + 40.0f,
                                                     colours::ink.darker (0.15f), 0.0f, plate.getY() + 95.0f, false));
            g.fillPath (logo);

            // The mark is 300 px wide, centred, and 128 px below the top, between the logo and the
            // caption at 150 px.
            const auto mark = waveMark (centreX - 150.0f, centreX + 150.0f, plate.getY() + 128.0f);
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.fillPath (mark, juce::AffineTransform::translation (0.0f, 1.5f));
            g.setColour (colours::amber);
            g.fillPath (mark);

            drawPrintedText (g, "NOISE REDUCTION", makeFont (19.0f, true, false, 0.32f),
                             { plate.getX(), plate.getY() + 150.0f, plate.getWidth(), 24.0f }, juce::Justification::centred, colours::ink);

            // The pad is inset 42 px on each side and covers 190 to 438 px below the top.
            drawRubberPad (g, { plate.getX() + 42.0f, plate.getY() + 190.0f, plate.getWidth() - 84.0f, 248.0f });

            drawPrintedText (g, "ORVANE", makeFont (18.0f, true, false, 0.45f),
                             { plate.getX(), plate.getBottom() - 44.0f, plate.getWidth(), 22.0f }, juce::Justification::centred,
                             colours::ink.withAlpha (0.9f));

            // The bevel and hairline come last, so they edge every layer beneath.
            drawBevel (g, body, 6.0f, juce::Colours::white.withAlpha (0.34f), juce::Colours::black.withAlpha (0.6f));
            g.setColour (juce::Colours::black.withAlpha (0.85f));
            g.strokePath (body, juce::PathStrokeType (1.5f));
            return image;
        }
    }

    juce::Image drawTreadle (bool pressed)
    {
        juce::Image image (juce::Image::ARGB, treadleWidth, treadleHeight, true);
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        const auto plate = drawPlate();

        if (! pressed)
        {
            // At rest, the plate casts a wide shadow: 12 px blur, 7 px down.
            drawDropShadow (g, platePath (treadleAtRest), juce::Colours::black.withAlpha (0.9f), 12, { 0, 7 });
            g.drawImageAt (plate, 0, 0);
            restoreOpacity (image, platePath (treadleAtRest));
            return image;
        }

        // Pressed, the front of the plate dips into the recess: seen from above it looks shorter,
        // sits closer to its own shadow and turns away from the light.
        const auto squash = juce::AffineTransform::translation (0.0f, -treadleAtRest.getY())
                                .scaled (1.0f, treadlePressed.getHeight() / treadleAtRest.getHeight())
                                .translated (0.0f, treadlePressed.getY());
        // The shadow is tighter and closer than at rest: 5 px blur, 2 px down.
        drawDropShadow (g, platePath (treadlePressed), juce::Colours::black.withAlpha (0.9f), 5, { 0, 2 });
        g.drawImageTransformed (plate, squash);

        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (platePath (treadlePressed));
            // Darkens from 10% black at the pressed top to 30% at its bottom, clipped to the
            // pressed outline.
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.10f), 0.0f, treadlePressed.getY(),
                                                     juce::Colours::black.withAlpha (0.30f), 0.0f, treadlePressed.getBottom(), false));
            g.fillRect (treadlePressed);
        }

        // Uses the pressed outline, where the plate now sits.
        restoreOpacity (image, platePath (treadlePressed));
        return image;
    }
}
