/*
 * Renders the knob filmstrip pixel by pixel rather than with paths: for each of the knobFrames
 * frames, drawFrame takes sixteen sub-samples per pixel from shadeKnob and composites a contact
 * shadow under what the knob leaves uncovered. shadeKnob sorts each point by its distance from the
 * centre into the painted pointer, the spun cap, a dark groove, the flat top face or the knurled
 * flank, and lights it with one diffuse-plus-highlight model through shade. The light direction
 * and half vector are computed once and shared by every call. knobAngleForFrame gives each frame's
 * pointer angle, and drawKnobStrip stacks the frames top to bottom in one tall image.
 */
#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
    namespace
    {
        struct Vec3
        {
            float x, y, z;

            Vec3 normalised() const noexcept
            {
                const auto length = std::sqrt (x * x + y * y + z * z);
                return { x / length, y / length, z / length };
            }

            float dot (const Vec3& other) const noexcept { return x * other.x + y * other.y + z * other.z; }
        };

        // A shaded point: its colour and a coverage of 1 inside the knob, or all zeros outside it.
        struct Sample
        {
            float r = 0, g = 0, b = 0, a = 0;
        };

        const Vec3 towardsLight = Vec3 { Light {}.x, Light {}.y, Light {}.z }.normalised();
        // The half vector lies between the light and a viewer looking straight down the z axis, as
        // the highlight in shade needs.
        const Vec3 halfway = Vec3 { towardsLight.x, towardsLight.y, towardsLight.z + 1.0f }.normalised();

        // Diffuse plus a Blinn highlight: anodised black plastic and metal differ only in these.
        float shade (const Vec3& normal, float albedo, float specular, float shininess) noexcept
        {
            const auto diffuse = juce::jmax (0.0f, normal.dot (towardsLight));
            const auto highlight = std::pow (juce::jmax (0.0f, normal.dot (halfway)), shininess);
            // The 0.25 albedo term is an ambient floor, so faces turned from the light never go
            // fully black.
            return 0.25f * albedo + albedo * diffuse + specular * highlight;
        }

        // Distances in pixels from the frame's centre: cap under 55, groove from 55 to 57, top
        // face from 57 to 62, then the flank out to the notched outline.
        constexpr float capRadius = 55.0f;
        constexpr float grooveRadius = 57.0f;
        constexpr float topFaceRadius = 62.0f;
        constexpr int knurlRidges = 40;

        Sample shadeKnob (float dx, float dy, float pointerAngle) noexcept
        {
            const auto radius = std::sqrt (dx * dx + dy * dy);
            // Arguments in this order give the angle clockwise from straight up: (0, -1) gives 0
            // and (1, 0) gives a quarter turn.
            const auto angle = std::atan2 (dx, -dy);
            const auto local = angle - pointerAngle;
            // Measuring the ridges from the pointer makes them turn with the knob. With 40 ridges
            // the notch runs from 0 to 1, so the outline dips from 74 to 72.4 pixels between
            // ridges and is full in line with the pointer.
            const auto ridgePhase = static_cast<float> (knurlRidges) * local;
            const auto notch = 0.5f - 0.5f * std::cos (ridgePhase);
            const auto outline = geometry::knobRadius - 1.6f * notch * notch;

            if (radius > outline)
                return {};

            // At the exact centre the radial direction is undefined, so it falls back to zero.
            const Vec3 radial { radius > 0 ? dx / radius : 0.0f, radius > 0 ? dy / radius : 0.0f, 0.0f };
            const Vec3 tangent { -radial.y, radial.x, 0.0f };

            // The pointer is a cream line painted across the cap and the top face.
            const auto alongPointer = dx * std::sin (pointerAngle) - dy * std::cos (pointerAngle);
            // Along is the distance in the pointer's direction and across is the distance from the
            // pointer's line.
            const auto acrossPointer = std::abs (dx * std::cos (pointerAngle) + dy * std::sin (pointerAngle));

            // This test comes before the radius bands, so the stripe paints over both cap and top
            // face; it runs from 16 to 60.5 pixels and ends short of the flank at 62. Being
            // one-sided, nothing is painted opposite the pointer.
            if (alongPointer > 16.0f && alongPointer < topFaceRadius - 1.5f && acrossPointer < 3.4f)
            {
                const auto v = shade ({ 0.0f, 0.0f, 1.0f }, 0.82f, 0.15f, 20.0f);
                return { 0.98f * v, 0.95f * v, 0.88f * v, 1.0f };
            }

            if (radius < capRadius)
            {
                // Spun aluminium: concentric grooves throw the light along the radius that
                // points at the lamp, which gives the cap its bright bow-tie.
                const auto lightAzimuth = std::atan2 (towardsLight.x, -towardsLight.y);
                // The absolute cosine raised to the tenth power peaks both toward and away from
                // the light, giving two lobes; 30 degrees off, it has already fallen to about
                // 0.24.
                const auto bowTie = std::pow (std::abs (std::cos (angle - lightAzimuth)), 10.0f);
                // Quantising the radius by 2.5 makes the noise constant across rings 0.4 pixels
                // wide, which draws the concentric grooves.
                const auto rings = hashNoise (static_cast<int> (radius * 2.5f), 11, 5) - 0.5f;
                const auto centreDimple = 1.0f - 0.25f * (1.0f - smoothStep (0.0f, 4.0f, radius));
                // The term in dy darkens the lower half of the cap slightly, since dy grows
                // downward.
                const auto v = (0.46f + 0.40f * bowTie + 0.05f * rings - 0.08f * dy / capRadius) * centreDimple;
                return { v * 0.97f, v * 0.99f, v * 1.02f, 1.0f };
            }

            if (radius < grooveRadius)
            {
                // The groove stays almost black, brightening from 0.03 to 0.08 toward its outer
                // edge.
                const auto v = 0.03f + 0.05f * smoothStep (capRadius, grooveRadius, radius);
                return { v, v, v, 1.0f };
            }

            if (radius < topFaceRadius)
            {
                // Flat black top that rolls over into the knurled flank.
                const auto roll = smoothStep (topFaceRadius - 2.5f, topFaceRadius, radius) * 1.1f;
                // The roll tilts the normal outward only in the last 2.5 pixels of the top face; a
                // z of 1 keeps the vector's length above zero.
                const auto normal = Vec3 { radial.x * roll, radial.y * roll, 1.0f }.normalised();
                const auto v = shade (normal, 0.10f, 0.55f, 40.0f);
                return { v, v, v * 1.03f, 1.0f };
            }

            // Knurled flank: a cone whose ridges tilt the surface sideways.
            const auto ridgeTilt = 0.9f * std::sin (ridgePhase);
            // The flank steepens over its last 3 pixels before the notched outline.
            const auto flank = 0.85f + 0.6f * smoothStep (outline - 3.0f, outline, radius);
            const auto normal = Vec3 { radial.x * flank + tangent.x * ridgeTilt,
                                       radial.y * flank + tangent.y * ridgeTilt, 1.0f }
                                    .normalised();
            // The outermost 4 pixels are darkened by up to 35 percent.
            const auto occlusion = 1.0f - 0.35f * smoothStep (outline - 4.0f, outline, radius);
            const auto v = shade (normal, 0.09f, 0.65f, 28.0f) * occlusion;
            return { v, v, v * 1.04f, 1.0f };
        }

        // The knob stands on the panel: a soft contact shadow thrown down and to the right.
        float shadowAlpha (float dx, float dy) noexcept
        {
            // The shadow is a disc of the knob's radius moved 2.5 pixels right and 6 down;
            // distance is measured from its edge.
            const auto distance = std::sqrt ((dx - 2.5f) * (dx - 2.5f) + (dy - 6.0f) * (dy - 6.0f)) - geometry::knobRadius;
            // Alpha is 0.7 well inside the shadow and fades to nothing by 10 pixels past its edge.
            return 0.7f * (1.0f - smoothStep (-8.0f, 10.0f, distance));
        }

        juce::uint8 toByte (float v) noexcept
        {
            return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v * 255.0f)));
        }

        // The frame's pixels are written from row top of the strip downward.
        void drawFrame (juce::Image::BitmapData& pixels, int top, float pointerAngle)
        {
            constexpr int oversampling = 4;
            // For the 198-pixel frame the centre is 99.0, between the two middle pixels.
            const auto centre = static_cast<float> (geometry::knobFrameSize) * 0.5f;

            for (int y = 0; y < geometry::knobFrameSize; ++y)
            {
                for (int x = 0; x < geometry::knobFrameSize; ++x)
                {
                    Sample sum;

                    for (int sy = 0; sy < oversampling; ++sy)
                    {
                        for (int sx = 0; sx < oversampling; ++sx)
                        {
                            // The four sub-sample offsets in each direction are 0.125, 0.375,
                            // 0.625 and 0.875 of a pixel.
                            const auto dx = static_cast<float> (x) + (static_cast<float> (sx) + 0.5f) / oversampling - centre;
                            const auto dy = static_cast<float> (y) + (static_cast<float> (sy) + 0.5f) / oversampling - centre;
                            const auto s = shadeKnob (dx, dy, pointerAngle);
                            // Colour is summed weighted by coverage, so sub-samples outside the
                            // knob add no colour.
                            sum.r += s.r * s.a;
                            sum.g += s.g * s.a;
                            sum.b += s.b * s.a;
                            sum.a += s.a;
                        }
                    }

                    constexpr auto count = static_cast<float> (oversampling * oversampling);
                    const auto coverage = sum.a / count;
                    const auto dx = static_cast<float> (x) + 0.5f - centre, dy = static_cast<float> (y) + 0.5f - centre;
                    // Black shadow under whatever the knob leaves uncovered (premultiplied).
                    const auto alpha = coverage + shadowAlpha (dx, dy) * (1.0f - coverage);

                    // A pixel with no knob and no shadow becomes transparent, which also keeps the
                    // division below from dividing by zero. Otherwise the averaged,
                    // coverage-weighted colour is divided by the combined alpha; the black shadow
                    // adds alpha and no colour.
                    if (alpha <= 0.0f)
                    {
                        pixels.setPixelColour (x, top + y, juce::Colours::transparentBlack);
                        continue;
                    }

                    // clang-format off
                    pixels.setPixelColour (x, top + y, juce::Colour (toByte (sum.r / count / alpha),
                                                                     toByte (sum.g / count / alpha),
                                                                     toByte (sum.b / count / alpha),
                                                                     toByte (alpha)));
                    // clang-format on
                }
            }
        }
    }

    float knobAngleForFrame (int frame) noexcept
    {
        const auto proportion = static_cast<float> (frame) / static_cast<float> (geometry::knobFrames - 1);
        // Frames map evenly from -150 to +150 degrees: frame 0 is fully left, frame 50 straight up
        // and frame 100 fully right.
        return juce::degreesToRadians (geometry::knobSweepDegrees * (2.0f * proportion - 1.0f));
    }

    juce::Image drawKnobStrip()
    {
        // The strip is 198 pixels wide and 101 frames of 198 rows tall, cleared first.
        juce::Image strip (juce::Image::ARGB, geometry::knobFrameSize, geometry::knobFrameSize * geometry::knobFrames, true);
        juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readWrite);

        // Frame k starts at row k times 198.
        for (int frame = 0; frame < geometry::knobFrames; ++frame)
            drawFrame (pixels, frame * geometry::knobFrameSize, knobAngleForFrame (frame));

        return strip;
    }
}
