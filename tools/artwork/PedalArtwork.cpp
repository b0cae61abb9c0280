/*
 * Paints the whole pedal onto an opaque pedalWidth × pedalHeight image, layering it back to front:
 * the stage floor, a plug and cable on each side, the enclosure, the treadle recess with its
 * hinge, the threshold dial, both lamp bezels, then legends and screws. Each layer overpaints the
 * ones before it, so the order in drawPedal is load-bearing; for example, the enclosure covers the
 * plugs' inner ends. Positions come from the shared geometry namespace. The bezel holes use
 * litLensRadius, the same radius LampArtwork uses for the lit lens rim.
 */
#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
    namespace
    {
        using namespace geometry;

        // The enclosure spans x 110 … 690 and y 8 … 856.
        const juce::Rectangle<float> enclosure { 110.0f, 8.0f, 580.0f, 848.0f };
        constexpr float enclosureCorner = 30.0f;
        // The recess spans x 148 … 652 and runs 560 px down from recessTop.
        const juce::Rectangle<float> recess { 148.0f, recessTop, 504.0f, 560.0f };
        // This is the shared height of both plugs, the OUTPUT/INPUT legends and their arrows.
        constexpr float jackY = 200.0f;

        void drawBackdrop (juce::Graphics& g)
        {
            // A dark stage floor: near-black with a faint weave and a pool of light in the middle.
            juce::Image floor (juce::Image::RGB, pedalWidth, pedalHeight, false);
            {
                // BitmapData is scoped to this block, so its writes reach the image before the
                // image is drawn.
                juce::Image::BitmapData pixels (floor, juce::Image::BitmapData::writeOnly);

                for (int y = 0; y < pedalHeight; ++y)
                {
                    for (int x = 0; x < pedalWidth; ++x)
                    {
                        // The light pool is an ellipse centred at (400, 380) with radii 520 and
                        // 560. At its centre pool is 1 and v is about 0.11; beyond the ellipse
                        // pool is 0 and v is about 0.035.
                        const auto nx = (static_cast<float> (x) - 400.0f) / 520.0f;
                        const auto ny = (static_cast<float> (y) - 380.0f) / 560.0f;
                        const auto pool = 1.0f - juce::jlimit (0.0f, 1.0f, nx * nx + ny * ny);
                        // Averages a per-pixel hash with one shared by each horizontal pixel pair,
                        // then centres the result to ±0.5.
                        const auto weave = 0.5f * (hashNoise (x, y, 91) + hashNoise (x / 2, y, 92)) - 0.5f;
                        const auto v = 0.035f + 0.075f * pool + 0.012f * weave;
                        pixels.setPixelColour (x, y, juce::Colour::fromFloatRGBA (v * 0.95f, v * 0.98f, v * 1.05f, 1.0f));
                    }
                }
            }

            g.drawImageAt (floor, 0, 0);
        }

        void drawCable (juce::Graphics& g, const juce::Path& cable)
        {
            // DropShadow needs a filled shape, so the cable's shadow comes from its 15 px stroke
            // outline.
            drawDropShadow (g, [&] { juce::Path p; juce::PathStrokeType (15.0f).createStrokedPath (p, cable); return p; }(),
                            juce::Colours::black.withAlpha (0.75f), 10, { 3, 8 });
            g.setColour (juce::Colour (0xff0d0d0e));
            // Paints a dark 15 px body, then a lighter 9 px core shifted up-left, then a thin
            // highlight further up-left, towards the light.
            g.strokePath (cable, juce::PathStrokeType (15.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (juce::Colour (0xff2b2c2f));
            g.strokePath (cable, juce::PathStrokeType (9.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                          juce::AffineTransform::translation (-1.5f, -1.5f));
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.strokePath (cable, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                          juce::AffineTransform::translation (-3.0f, -3.5f));
        }

        // A cylinder seen from above: light along its upper third, dark at both edges.
        juce::ColourGradient cylinderGradient (juce::Colour base, float top, float bottom, float x)
        {
            // Start and end share x, so the gradient is purely vertical and x has no visible
            // effect. Its stops run dark at the top edge, bright at 28%, base at 45%, darker at
            // 80% and darkest at the bottom.
            juce::ColourGradient gradient (base.darker (0.9f), x, top, base.darker (1.2f), x, bottom, false);
            gradient.addColour (0.28, base.brighter (0.9f));
            gradient.addColour (0.45, base);
            gradient.addColour (0.8, base.darker (0.6f));
            return gradient;
        }

        /** A right-angled guitar lead's straight plug entering the enclosure's side. */
        void drawPlug (juce::Graphics& g, bool onLeft)
        {
            // On the right, x is mirrored across the picture width: flip (30) becomes pedalWidth -
            // 30.
            const auto flip = [onLeft] (float x) { return onLeft ? x : static_cast<float> (pedalWidth) - x; };
            const auto span = [&] (float from, float to, float height) {
                // Taking the smaller mirrored x keeps the width positive on either side. On the
                // left, span (50, 100, 38) is x 50, width 50, y jackY - 19, height 38. On the
                // right, the rectangle starts at pedalWidth - 100.
                const auto left = juce::jmin (flip (from), flip (to));
                return juce::Rectangle<float> (left, jackY - height * 0.5f, std::abs (to - from), height);
            };

            juce::Path cable;
            cable.startNewSubPath (flip (30.0f), jackY);
            // The cable leaves the plug at x 30, bends down, and runs 30 px past the bottom edge
            // so no end shows.
            cable.cubicTo (flip (6.0f), jackY + 4.0f, flip (14.0f), jackY + 110.0f, flip (18.0f), jackY + 240.0f);
            cable.lineTo (flip (12.0f), static_cast<float> (pedalHeight) + 30.0f);
            drawCable (g, cable);

            // Strain relief, rubber barrel and chrome collar, from the cable towards the socket.
            juce::Path relief;
            // This is a trapezoid that widens from 18 px tall at x 26 to 28 px at x 52.
            relief.startNewSubPath (flip (26.0f), jackY - 9.0f);
            relief.lineTo (flip (52.0f), jackY - 14.0f);
            relief.lineTo (flip (52.0f), jackY + 14.0f);
            relief.lineTo (flip (26.0f), jackY + 9.0f);
            relief.closeSubPath();

            juce::Path barrel;
            barrel.addRoundedRectangle (span (50.0f, 100.0f, 38.0f), 7.0f);

            juce::Path collar;
            collar.addRoundedRectangle (span (98.0f, 114.0f, 26.0f), 3.0f);

            juce::Path plug;
            plug.addPath (relief);
            plug.addPath (barrel);
            plug.addPath (collar);
            // One shadow for the union of the parts avoids darker patches where they overlap.
            drawDropShadow (g, plug, juce::Colours::black.withAlpha (0.8f), 9, { 2, 7 });

            g.setGradientFill (cylinderGradient (juce::Colour (0xff1c1c1e), jackY - 14.0f, jackY + 14.0f, 0.0f));
            g.fillPath (relief);

            g.setGradientFill (cylinderGradient (juce::Colour (0xff26272a), jackY - 19.0f, jackY + 19.0f, 0.0f));
            g.fillPath (barrel);

            // Grip rings moulded into the barrel.
            for (int ring = 0; ring < 5; ++ring)
            {
                // Five grooves at x 58, 65, … 86 sit inside the barrel's 50 … 100. Each is a 2.5
                // px dark line followed by a 1 px highlight.
                const auto x = 58.0f + 7.0f * static_cast<float> (ring);
                g.setColour (juce::Colours::black.withAlpha (0.55f));
                g.fillRect (span (x, x + 2.5f, 36.0f));
                g.setColour (juce::Colours::white.withAlpha (0.08f));
                g.fillRect (span (x + 2.5f, x + 3.5f, 36.0f));
            }

            g.setGradientFill (cylinderGradient (juce::Colour (0xffb8bcc2), jackY - 13.0f, jackY + 13.0f, 0.0f));
            g.fillPath (collar);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.strokePath (plug, juce::PathStrokeType (1.0f));
        }

        void drawEnclosure (juce::Graphics& g)
        {
            juce::Path body;
            body.addRoundedRectangle (enclosure, enclosureCorner);
            drawDropShadow (g, body, juce::Colours::black.withAlpha (0.85f), 34, { 0, 16 });

            // The paint texture is as large as the whole picture and laid at the origin, matching
            // fillWithImage. The fixed seed 17 gives identical output on every run.
            fillWithImage (g, body, makeMetallicPaint (pedalWidth, pedalHeight, colours::paint, 17));

            // Broad light falloff over the lid, then the rolled edge of the die-cast box.
            {
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (body);
                // This is a diagonal wash: 10% white at the top-left, transparent at 40%, and 28%
                // black at the bottom-right.
                juce::ColourGradient falloff (juce::Colours::white.withAlpha (0.10f), enclosure.getX(), enclosure.getY(),
                                              juce::Colours::black.withAlpha (0.28f), enclosure.getRight(), enclosure.getBottom(), false);
                falloff.addColour (0.4, juce::Colours::transparentBlack);
                g.setGradientFill (falloff);
                g.fillRect (enclosure);
            }

            drawBevel (g, body, 7.0f, juce::Colours::white.withAlpha (0.30f), juce::Colours::black.withAlpha (0.55f));
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.strokePath (body, juce::PathStrokeType (1.5f));
        }

        void drawRecess (juce::Graphics& g)
        {
            juce::Path cavity;
            // Only the top two corners are rounded; the bottom corners stay square.
            cavity.addRoundedRectangle (recess.getX(), recess.getY(), recess.getWidth(), recess.getHeight(),
                                        16.0f, 16.0f, true, true, false, false);

            g.setColour (colours::cavity);
            g.fillPath (cavity);
            // Offsetting the shadow 10 px down darkens the cavity under its upper rim.
            drawInnerShadow (g, cavity, juce::Colours::black, 18, { 0, 10 });

            // The hinge the treadle pivots on: a steel pin between two brackets.
            const juce::Rectangle<float> pin { recess.getX() + 10.0f, recessTop + 8.0f, recess.getWidth() - 20.0f, 14.0f };
            // The pin is inset 10 px from each recess side, starts 8 px below recessTop and is 14
            // px tall.
            g.setGradientFill (cylinderGradient (juce::Colour (0xff9aa0a6), pin.getY(), pin.getBottom(), 0.0f));
            g.fillRoundedRectangle (pin, 7.0f);

            // Brackets 40 px wide centred at x 210 and 590 sit symmetrically about x 400.
            for (const auto bracketX : { 190.0f, 570.0f })
            {
                const juce::Rectangle<float> bracket { bracketX, recessTop + 4.0f, 40.0f, 30.0f };
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4e53), bracket.getX(), bracket.getY(),
                                                         juce::Colour (0xff15171a), bracket.getX(), bracket.getBottom(), false));
                g.fillRoundedRectangle (bracket, 4.0f);
                g.setColour (juce::Colours::white.withAlpha (0.15f));
                g.drawRoundedRectangle (bracket.reduced (0.5f), 4.0f, 1.0f);
            }

            // The painted rim around the opening catches the light on its far side.
            g.setColour (juce::Colours::white.withAlpha (0.14f));
            // A highlight shifted 1 px up, then a dark outline, outlines the opening.
            g.strokePath (cavity, juce::PathStrokeType (2.0f), juce::AffineTransform::translation (0.0f, -1.0f));
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.strokePath (cavity, juce::PathStrokeType (1.2f));
        }

        juce::Point<float> onDial (float degrees, float radius)
        {
            // Degrees run clockwise from straight up. At 0° the point is radius above the centre,
            // and at 90° it is to the right. y subtracts the cosine because image y grows
            // downwards.
            const auto angle = juce::degreesToRadians (degrees);
            return { knobCentreX + radius * std::sin (angle), knobCentreY - radius * std::cos (angle) };
        }

        void drawDial (juce::Graphics& g)
        {
            // The arc is at 88 px; major ticks reach 102 px, minor ticks 95 px, and labels sit at
            // 122 px.
            constexpr float innerRadius = 88.0f, majorRadius = 102.0f, minorRadius = 95.0f, labelRadius = 122.0f;
            constexpr int marks = 9; // -70 dB ... +10 dB in 10 dB steps

            juce::Path scale;
            scale.addCentredArc (knobCentreX, knobCentreY, innerRadius, innerRadius, 0.0f,
                                 juce::degreesToRadians (-knobSweepDegrees), juce::degreesToRadians (knobSweepDegrees), true);
            // Stroking the arc into itself turns it into a fillable outline, so the ticks can be
            // added and everything filled in one pass.
            juce::PathStrokeType (2.2f).createStrokedPath (scale, scale);

            // Steps 0 … 16 give 17 ticks. Even steps are major and coincide with the 9 figure
            // positions, and step 8 lands at 0°, the top.
            for (int step = 0; step <= (marks - 1) * 2; ++step)
            {
                const auto degrees = -knobSweepDegrees + 2.0f * knobSweepDegrees * static_cast<float> (step) / static_cast<float> ((marks - 1) * 2);
                const auto major = step % 2 == 0;
                juce::Path tick;
                tick.startNewSubPath (onDial (degrees, innerRadius));
                tick.lineTo (onDial (degrees, major ? majorRadius : minorRadius));
                juce::PathStrokeType (major ? 3.6f : 2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (tick, tick);
                scale.addPath (tick);
            }

            // This repeats drawPrintedText's shadow-then-ink look for the combined scale path.
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillPath (scale, juce::AffineTransform::translation (0.0f, 1.2f));
            g.setColour (colours::ink);
            g.fillPath (scale);

            // The lamp sits where the -30 figure would go: the top tick stands for it.
            const auto font = makeFont (21.0f, true, true);

            for (int mark = 0; mark < marks; ++mark)
            {
                // Mark 4 is -30 dB at 0°, directly above the knob, where the lamp sits instead of
                // a figure.
                if (mark == 4)
                    continue;

                const auto degrees = -knobSweepDegrees + 2.0f * knobSweepDegrees * static_cast<float> (mark) / static_cast<float> (marks - 1);
                const auto decibels = -70 + 10 * mark;
                // Mark 0 gives -70 and mark 8 gives +10. Only positive values get a sign, so 0
                // prints bare.
                const auto text = decibels > 0 ? "+" + juce::String (decibels) : juce::String (decibels);
                // The end figures stand beside their ticks, leaving the room beneath the knob
                // for the control's name.
                const auto isEnd = mark == 0 || mark == marks - 1;
                // End figures move 30 px outward horizontally and 4 px down from their major
                // tick's tip.
                const auto centre = isEnd ? onDial (degrees, majorRadius).translated (mark == 0 ? -30.0f : 30.0f, 4.0f)
                                          : onDial (degrees, labelRadius);
                // Hyphens become U+2212, the typographic minus sign.
                drawPrintedText (g, text.replace ("-", juce::String::charToString (0x2212)), font,
                                 juce::Rectangle<float> (60.0f, 24.0f).withCentre (centre), juce::Justification::centred, colours::ink);
            }

            drawPrintedText (g, "THRESHOLD", makeFont (22.0f, true, false, 0.16f),
                             { knobCentreX - 120.0f, 298.0f, 240.0f, 26.0f }, juce::Justification::centred, colours::ink);
        }

        void drawLampBezel (juce::Graphics& g, juce::Point<float> centre)
        {
            // The bezel's outer radius is 27 px. The two chrome stops near the middle make a
            // bright band across the diagonal gradient.
            constexpr float outer = 27.0f;

            juce::Path bezel;
            bezel.addEllipse (juce::Rectangle<float> (outer * 2.0f, outer * 2.0f).withCentre (centre));
            drawDropShadow (g, bezel, juce::Colours::black.withAlpha (0.75f), 6, { 1, 4 });

            juce::ColourGradient chrome (juce::Colour (0xfff4f6f8), centre.x - outer, centre.y - outer,
                                         juce::Colour (0xff3a3d41), centre.x + outer, centre.y + outer, false);
            chrome.addColour (0.45, juce::Colour (0xff8c9196));
            chrome.addColour (0.55, juce::Colour (0xffd9dde1));
            g.setGradientFill (chrome);
            g.fillPath (bezel);
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.strokePath (bezel, juce::PathStrokeType (1.2f));

            juce::Path hole;
            // The hole uses the lit lens's rim radius, so the lamp image's rim matches the
            // opening.
            hole.addEllipse (juce::Rectangle<float> (litLensRadius * 2.0f, litLensRadius * 2.0f).withCentre (centre));
            g.setColour (juce::Colour (0xff0b0909));
            g.fillPath (hole);
            drawInnerShadow (g, hole, juce::Colours::black, 4, { 0, 2 });
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            // A light stroke offset 0.8 px down shows the lit lower lip of the hole.
            g.strokePath (hole, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (0.0f, 0.8f));
        }

        void drawLegends (juce::Graphics& g)
        {
            const auto font = makeFont (15.0f, true, false, 0.12f);
            drawPrintedText (g, "OUTPUT", font, { 124.0f, jackY - 10.0f, 100.0f, 20.0f }, juce::Justification::centredLeft, colours::ink);
            drawPrintedText (g, "INPUT", font, { 576.0f, jackY - 10.0f, 100.0f, 20.0f }, juce::Justification::centredRight, colours::ink);

            // Arrows show which way the signal runs through the box.
            juce::Path arrows;
            // Both arrows point left, from x 184 to 132 and from 668 to 616: from INPUT towards
            // OUTPUT. The arguments are a 2.4 px line, a 10 px head width and a 9 px head length.
            arrows.addArrow ({ 184.0f, jackY + 24.0f, 132.0f, jackY + 24.0f }, 2.4f, 10.0f, 9.0f);
            arrows.addArrow ({ 668.0f, jackY + 24.0f, 616.0f, jackY + 24.0f }, 2.4f, 10.0f, 9.0f);
            g.setColour (colours::ink.withAlpha (0.85f));
            g.fillPath (arrows);

            const auto lampFont = makeFont (14.0f, true, false, 0.1f);
            // Each label starts 32 px right of its lamp's centre, just past the 27 px bezel, and
            // is vertically centred on it.
            drawPrintedText (g, "ON", lampFont,
                             { lampCentreX + 32.0f, lampCentreY - 9.0f, 40.0f, 18.0f }, juce::Justification::centredLeft, colours::ink.withAlpha (0.85f));
            drawPrintedText (g, "GATE", lampFont,
                             { gateLampCentreX + 32.0f, gateLampCentreY - 9.0f, 60.0f, 18.0f }, juce::Justification::centredLeft, colours::ink.withAlpha (0.85f));

            // clang-format off
            for (const auto& [x, y, turn] : { std::tuple { 140.0f, 38.0f, 0.3f }, { 660.0f, 38.0f, 1.1f },
                                              { 129.0f, 826.0f, 0.7f }, { 671.0f, 826.0f, 0.1f } })
                // clang-format on
                drawScrew (g, { x, y }, 10.5f, turn);
        }
    }

    juce::Image drawPedal()
    {
        // The backdrop covers every pixel, so the clear only gives a defined starting state.
        juce::Image image (juce::Image::RGB, pedalWidth, pedalHeight, true);
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        // The call order sets the stacking: each call paints over the ones before it.
        drawBackdrop (g);
        drawPlug (g, true);
        drawPlug (g, false);
        drawEnclosure (g);
        drawRecess (g);
        drawDial (g);
        drawLampBezel (g, { lampCentreX, lampCentreY });
        drawLampBezel (g, { gateLampCentreX, gateLampCentreY });
        drawLegends (g);
        return image;
    }
}
