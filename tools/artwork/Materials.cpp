/*
 * Provides deterministic noise and two procedural textures, plus Graphics-based finishes: shadows,
 * bevels, printed and engraved text, screws, an alpha repair pass and PNG output. hashNoise feeds
 * valueNoise, and both shape the metallic-paint and brushed-metal images. Each texture maker
 * writes every pixel with an opaque colour. Helpers that clip or change the fill type wrap their
 * work in a ScopedSaveState, so the caller's clip and fill are restored afterwards.
 * drawPrintedText and drawScrew do not save state, so the caller's colour is left changed.
 */
#include "Materials.h"

namespace artwork
{
    float hashNoise (int x, int y, juce::uint32 seed) noexcept
    {
        // Unsigned arithmetic wraps modulo 2^32, so the mixing is well defined for any x, y and
        // seed, including negative coordinates.
        auto h = static_cast<juce::uint32> (x) * 374761393u + static_cast<juce::uint32> (y) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        // Keeps the low 24 bits and divides by 0xffffff, so both 0 and 1 are reachable.
        return static_cast<float> (h & 0xffffffu) / static_cast<float> (0xffffff);
    }

    float smoothStep (float edge0, float edge1, float x) noexcept
    {
        // This is Hermite smoothing of the clamped fraction. For example, t = 0.25 gives 0.0625 ×
        // 2.5 ≈ 0.156, and t = 0.5 gives 0.5.
        const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
        return t * t * (3.0f - 2.0f * t);
    }

    namespace
    {
        juce::uint8 toByte (float v) noexcept
        {
            return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (v * 255.0f)));
        }

        // Bilinear value noise: slow variations such as the cloudiness of a sprayed finish.
        float valueNoise (float x, float y, juce::uint32 seed) noexcept
        {
            // std::floor, rather than truncation, keeps negative coordinates in the correct lower
            // cell.
            const auto xi = static_cast<int> (std::floor (x));
            const auto yi = static_cast<int> (std::floor (y));
            // Smoothing the fractions hides the seams between cells that plain linear
            // interpolation would show.
            const auto fx = smoothStep (0.0f, 1.0f, x - static_cast<float> (xi));
            const auto fy = smoothStep (0.0f, 1.0f, y - static_cast<float> (yi));
            // jmap (fx, a, b) interpolates between the hashes at the cell's two upper corners; the
            // next line does the lower corners.
            const auto top = juce::jmap (fx, hashNoise (xi, yi, seed), hashNoise (xi + 1, yi, seed));
            const auto bottom = juce::jmap (fx, hashNoise (xi, yi + 1, seed), hashNoise (xi + 1, yi + 1, seed));
            return juce::jmap (fy, top, bottom);
        }
    }

    juce::Image makeMetallicPaint (int width, int height, juce::Colour base, juce::uint32 seed)
    {
        // Not cleared, because the loop writes every pixel.
        juce::Image image (juce::Image::ARGB, width, height, false);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto r = base.getFloatRed(), gr = base.getFloatGreen(), b = base.getFloatBlue();

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto fx = static_cast<float> (x), fy = static_cast<float> (y);
                // Mixes coarse 90 px cells with finer 23 px cells, weighted 0.6 and 0.4. The
                // result stays within 0 … 1.
                const auto cloud = 0.6f * valueNoise (fx / 90.0f, fy / 90.0f, seed) + 0.4f * valueNoise (fx / 23.0f, fy / 23.0f, seed + 7);
                const auto flake = hashNoise (x, y, seed + 13);
                // Most flakes barely show; a few catch the light as sparkles.
                const auto sparkle = flake > 0.985f ? 0.16f : 0.0f;
                // Without a sparkle, gain ranges from 0.895 to 1.065. About 1.5% of pixels, those
                // with flake > 0.985, gain another 0.16. Those pixels also get a slight blue lift
                // of 0.3 × 0.16 × 0.2 ≈ 0.01.
                const auto gain = 0.93f + 0.10f * cloud + 0.07f * (flake - 0.5f) + sparkle;
                pixels.setPixelColour (x, y, juce::Colour (toByte (r * gain), toByte (gr * gain), toByte (b * gain + 0.3f * sparkle * 0.2f)));
            }
        }

        return image;
    }

    juce::Image makeBrushedMetal (int width, int height, juce::Colour base, juce::uint32 seed)
    {
        juce::Image image (juce::Image::ARGB, width, height, false);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto r = base.getFloatRed(), gr = base.getFloatGreen(), b = base.getFloatBlue();

        for (int y = 0; y < height; ++y)
        {
            // Each row is one brush stroke whose depth drifts slowly along its length.
            const auto stroke = hashNoise (0, y, seed) - 0.5f;

            for (int x = 0; x < width; ++x)
            {
                // Dividing x by 60 keeps the drift slow along a row. Scaling y by 0.7 lets
                // neighbouring rows drift differently.
                const auto drift = valueNoise (static_cast<float> (x) / 60.0f, static_cast<float> (y) * 0.7f, seed + 3) - 0.5f;
                // Gain varies about 1 by up to ±0.05 per row and ±0.03 along it.
                const auto gain = 1.0f + 0.10f * stroke + 0.06f * drift;
                pixels.setPixelColour (x, y, juce::Colour (toByte (r * gain), toByte (gr * gain), toByte (b * gain)));
            }
        }

        return image;
    }

    void fillWithImage (juce::Graphics& g, const juce::Path& path, const juce::Image& texture)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The identity transform pins texture pixel (0, 0) to the context's origin, so the texture
        // must cover the path's bounds in those coordinates.
        g.setFillType (juce::FillType (texture, juce::AffineTransform()));
        g.fillPath (path);
    }

    void drawDropShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset)
    {
        juce::DropShadow (colour, radius, offset).drawForPath (g, path);
    }

    void drawInnerShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Clipping to the path keeps the shadow inside the shape.
        g.reduceClipRegion (path);

        // A rectangle 3 radii larger than the path, plus the path itself, filled even-odd, makes a
        // frame with a hole where the path is. The frame's shadow then falls into the hole. The
        // generous margin keeps the frame's outer blur outside the clip.
        juce::Path outside;
        outside.addRectangle (path.getBounds().expanded (static_cast<float> (radius * 3)));
        outside.addPath (path);
        outside.setUsingNonZeroWinding (false);
        juce::DropShadow (colour, radius, offset).drawForPath (g, outside);
    }

    void drawBevel (juce::Graphics& g, const juce::Path& path, float width, juce::Colour light, juce::Colour dark)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The stroke is centred on the outline, and the clip keeps only its inner half, so width
        // is the visible bevel depth. The gradient runs from the top-left corner down to the
        // bottom edge a quarter of the way across.
        g.reduceClipRegion (path);
        const auto bounds = path.getBounds();
        g.setGradientFill (juce::ColourGradient (light, bounds.getX(), bounds.getY(),
                                                 dark, bounds.getX() + bounds.getWidth() * 0.25f, bounds.getBottom(), false));
        g.strokePath (path, juce::PathStrokeType (width * 2.0f));
    }

    juce::Font makeFont (float height, bool bold, bool condensed, float extraKerning)
    {
        const juce::String style = condensed ? (bold ? "Condensed Bold" : "Condensed")
                                             : (bold ? "Bold" : "Book");
        juce::Font font ("DejaVu Sans", style, height);
        font.setExtraKerningFactor (extraKerning);
        return font;
    }

    namespace
    {
        juce::Path textPath (const juce::String& text, const juce::Font& font, juce::Rectangle<float> area, juce::Justification justification)
        {
            juce::GlyphArrangement glyphs;
            // Fits the text on one line with a minimum horizontal scale of 1.0, so glyphs are
            // never squashed.
            glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification, 1, 1.0f);
            juce::Path path;
            glyphs.createPath (path);
            return path;
        }
    }

    void drawPrintedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                          juce::Rectangle<float> area, juce::Justification justification, juce::Colour ink)
    {
        const auto path = textPath (text, font, area, justification);
        // A translucent black copy 1.2 px lower reads as the ink's shadow on the paint.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (path, juce::AffineTransform::translation (0.0f, 1.2f));
        g.setColour (ink);
        g.fillPath (path);
    }

    void drawEngravedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                           juce::Rectangle<float> area, juce::Justification justification, juce::Colour surface)
    {
        const auto path = textPath (text, font, area, justification);
        // Paints a light copy 1.5 px lower as the lit lower edge, then the dark fill. The inner
        // shadow, offset downwards, shades the letters' upper walls.
        g.setColour (surface.brighter (0.9f).withAlpha (0.55f));
        g.fillPath (path, juce::AffineTransform::translation (0.0f, 1.5f));
        g.setColour (surface.darker (0.8f));
        g.fillPath (path);
        drawInnerShadow (g, path, juce::Colours::black.withAlpha (0.7f), 2, { 0, 1 });
    }

    void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
    {
        juce::Path head;
        head.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        drawInnerShadow (g, head, juce::Colours::black, 3, {});
        // The drop shadow is painted before the head, so the head covers it except where it spills
        // outside.
        drawDropShadow (g, head, juce::Colours::black.withAlpha (0.6f), 4, { 1, 2 });

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe4e6e8), centre.x - radius, centre.y - radius,
                                                 juce::Colour (0xff55585c), centre.x + radius * 0.7f, centre.y + radius, false));
        g.fillPath (head);
        drawBevel (g, head, radius * 0.12f, juce::Colours::white.withAlpha (0.8f), juce::Colours::black.withAlpha (0.5f));

        juce::Path cross;
        // The cross is built around the origin, then rotated by angle and moved to centre. With
        // radius 10.5, each arm reaches 6.5 px from the centre, and each bar is about 2.5 px
        // thick.
        const auto arm = radius * 0.62f, thickness = radius * 0.24f;
        cross.addRoundedRectangle (-arm, -thickness * 0.5f, arm * 2.0f, thickness, thickness * 0.3f);
        cross.addRoundedRectangle (-thickness * 0.5f, -arm, thickness, arm * 2.0f, thickness * 0.3f);
        // Non-zero winding fills the square where the two bars overlap instead of leaving it as a
        // hole.
        cross.setUsingNonZeroWinding (true);
        cross.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));

        g.setColour (juce::Colours::white.withAlpha (0.5f));
        // A light copy 0.8 px lower shows as the lit lower lip of the slot.
        g.fillPath (cross, juce::AffineTransform::translation (0.0f, 0.8f));
        g.setColour (juce::Colour (0xff202224));
        g.fillPath (cross);
    }

    void restoreOpacity (juce::Image& image, const juce::Path& opaqueArea)
    {
        // This is a cleared single-channel mask. Filling the path in white leaves each pixel's
        // anti-aliased coverage in its alpha.
        juce::Image coverage (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true);
        {
            juce::Graphics g (coverage);
            g.setColour (juce::Colours::white);
            g.fillPath (opaqueArea);
        }

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto covered = coverage.getPixelAt (x, y).getAlpha();
                const auto pixel = image.getPixelAt (x, y);

                // Alpha is only ever raised, so pixels outside the path, or already more opaque
                // than their coverage, are left alone.
                if (covered > pixel.getAlpha())
                    image.setPixelAt (x, y, pixel.withAlpha (covered));
            }
        }
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // A JUCE FileOutputStream appends to an existing file, so the old file is removed first.
        file.deleteFile();
        juce::FileOutputStream stream (file);

        if (! stream.openedOk())
            return false;

        juce::PNGImageFormat png;
        return png.writeImageToStream (image, stream);
    }
}
