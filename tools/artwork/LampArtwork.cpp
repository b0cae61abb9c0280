/*
 * Renders the two indicator lamp images, lit and unlit, by evaluating a colour-and-coverage
 * function at 4×4 subsamples inside each pixel of a square lampSize image and averaging them.
 * litLens and darkLens take the offset from the image centre and return an unpremultiplied colour
 * with its coverage. A Glass record supplies their tints: red for drawLamp and amber for
 * drawGateLamp. The unlit lens has no coverage outside its rim, while the lit one spreads a
 * translucent halo beyond it.
 */
#include "Artwork.h"
#include "Materials.h"

#include <cmath>

namespace artwork
{
    namespace
    {
        // Clamps after scaling, so values pushed past 1 by the glint saturate instead of wrapping:
        // 1.2 gives 306, which becomes 255, and negatives become 0.
        juce::uint8 toByte (float v) noexcept
        {
            return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v * 255.0f)));
        }

        // Colour channels are straight, not premultiplied; a is the coverage used for weighting in
        // drawLens.
        struct Rgba
        {
            float r, g, b, a;
        };

        // What tints a lens: the glow's colour from the rim to the hot core, the halo's, and how
        // the smoked glass colours the room it reflects when unlit.
        struct Glass
        {
            float rimRed, rimRedSpan, green, coreGreen, blue, coreBlue;
            Rgba halo;
            float darkRed, darkGreen, darkBlue;
        };

        // Initialisers follow Glass's field order, so reordering its fields silently reassigns
        // these values.
        constexpr Glass redGlass { 0.62f, 0.38f, 0.04f, 0.62f, 0.03f, 0.45f, { 1.0f, 0.12f, 0.06f, 0.0f }, 1.25f, 0.95f, 0.95f };
        constexpr Glass amberGlass { 0.66f, 0.34f, 0.30f, 0.55f, 0.02f, 0.40f, { 1.0f, 0.52f, 0.05f, 0.0f }, 1.25f, 1.05f, 0.80f };

        // A domed lens lit from inside: white-hot in the middle, the glass's deep colour at the
        // rim, with the stage light's reflection at the upper left and a halo spilling over the
        // bezel.
        Rgba litLens (float dx, float dy, const Glass& glass) noexcept
        {
            const auto radius = std::sqrt (dx * dx + dy * dy);
            const auto rim = geometry::litLensRadius;

            if (radius > rim)
            {
                // The halo alpha starts at 0.55 at the rim and decays with a 4.5 px length; the
                // smoothStep factor fades it to zero between rim + 10 and rim + 19. At rim + 10 it
                // is already about 0.55 × 0.11 ≈ 0.06.
                const auto halo = 0.55f * std::exp (-(radius - rim) / 4.5f) * (1.0f - smoothStep (rim + 10.0f, rim + 19.0f, radius));
                return { glass.halo.r, glass.halo.g, glass.halo.b, halo };
            }

            // t runs from 0 at the centre to 1 at the rim. core is 1 at the centre and exp(-3.2) ≈
            // 0.04 at the rim. For redGlass, red is 0.62 + 0.38 = 1.0 at the centre and 0.62 +
            // 0.38 × 0.6 ≈ 0.85 at the rim.
            const auto t = radius / rim;
            const auto core = std::exp (-t * t * 3.2f);
            auto r = glass.rimRed + glass.rimRedSpan * (1.0f - t * t * 0.4f);
            auto g = glass.green + glass.coreGreen * core;
            auto b = glass.blue + glass.coreBlue * core;

            // The glint is centred where dx = -0.36 rim and dy = -0.40 rim, up and left of centre.
            // Weighting hy by 2.2 squashes it vertically.
            const auto hx = dx + rim * 0.36f, hy = dy + rim * 0.40f;
            const auto glint = std::exp (-(hx * hx + hy * hy * 2.2f) / 9.0f);
            r += 0.2f * glint;
            g += 0.7f * glint;
            b += 0.7f * glint;

            // Darkens the outermost 1.2 px by up to 30%, giving the dome an edge.
            const auto edge = smoothStep (rim - 1.2f, rim, radius);
            return { r * (1.0f - 0.3f * edge), g * (1.0f - 0.3f * edge), b * (1.0f - 0.3f * edge), 1.0f };
        }

        // The same lens unlit: smoked glass that mostly reflects the room.
        Rgba darkLens (float dx, float dy, const Glass& glass) noexcept
        {
            const auto radius = std::sqrt (dx * dx + dy * dy);
            const auto rim = geometry::darkLensRadius;

            if (radius > rim)
                return { 0.0f, 0.0f, 0.0f, 0.0f };

            const auto t = radius / rim;
            // Shading is 0.26 at the centre and 0.16 at the rim. The dy term brightens the upper
            // half, where dy is negative, and dims the lower half.
            const auto shading = 0.16f + 0.10f * (1.0f - t) - 0.06f * dy / rim;
            auto r = shading * glass.darkRed, g = shading * glass.darkGreen, b = shading * glass.darkBlue;

            const auto hx = dx + rim * 0.38f, hy = dy + rim * 0.42f;
            const auto glint = std::exp (-(hx * hx + hy * hy * 2.0f) / 5.0f);
            r += 0.65f * glint;
            g += 0.65f * glint;
            b += 0.65f * glint;

            // The first factor limits this light to a 1.5 px band just inside the rim. The second
            // is zero wherever dy < -0.3 rim, so only the lower part of the rim lights, and it
            // reaches full strength from dy = 0.7 rim.
            const auto rimLight = smoothStep (rim - 2.0f, rim - 0.5f, radius) * smoothStep (0.0f, 1.0f, dy / rim + 0.3f);
            r += 0.12f * rimLight;
            g += 0.08f * rimLight;
            b += 0.08f * rimLight;
            return { r, g, b, 1.0f };
        }

        juce::Image drawLens (bool lit, const Glass& glass)
        {
            // Cleared to transparent, so any pixel skipped below stays empty.
            juce::Image image (juce::Image::ARGB, geometry::lampSize, geometry::lampSize, true);
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            constexpr int oversampling = 4;
            const auto centre = static_cast<float> (geometry::lampSize) * 0.5f;

            for (int y = 0; y < geometry::lampSize; ++y)
            {
                for (int x = 0; x < geometry::lampSize; ++x)
                {
                    Rgba sum { 0, 0, 0, 0 };

                    for (int sy = 0; sy < oversampling; ++sy)
                    {
                        for (int sx = 0; sx < oversampling; ++sx)
                        {
                            // Subsamples sit at 0.125, 0.375, 0.625 and 0.875 of each pixel.
                            const auto dx = static_cast<float> (x) + (static_cast<float> (sx) + 0.5f) / oversampling - centre;
                            const auto dy = static_cast<float> (y) + (static_cast<float> (sy) + 0.5f) / oversampling - centre;
                            const auto s = lit ? litLens (dx, dy, glass) : darkLens (dx, dy, glass);
                            // Colour is summed weighted by coverage, so dividing by sum.a below
                            // gives the coverage-weighted mean colour. sum.a / 16 gives the
                            // pixel's mean coverage.
                            sum = { sum.r + s.r * s.a, sum.g + s.g * s.a, sum.b + s.b * s.a, sum.a + s.a };
                        }
                    }

                    // Skipping here also avoids dividing by zero.
                    if (sum.a <= 0.0f)
                        continue;

                    constexpr auto count = static_cast<float> (oversampling * oversampling);
                    // clang-format off
                    pixels.setPixelColour (x, y, juce::Colour (toByte (sum.r / sum.a), toByte (sum.g / sum.a),
                                                               toByte (sum.b / sum.a), toByte (sum.a / count)));
                    // clang-format on
                }
            }

            return image;
        }
    }

    juce::Image drawLamp (bool lit) { return drawLens (lit, redGlass); }

    juce::Image drawGateLamp (bool lit) { return drawLens (lit, amberGlass); }
}
