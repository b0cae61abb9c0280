// The shipped pictures as the editor's fixed layout needs them: sizes, alpha channels, the
// film strip's frames and the transparent margins the buttons rely on.

#include <BinaryData.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
    // Repeated loads of the same data come back from JUCE's ImageCache instead of being decoded
    // again, which TheCacheHandsOutOneDecodedFilmStrip checks.
    juce::Image load (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    // Alpha on a 0 to 255 scale: 0 is fully transparent, 255 fully opaque.
    int alphaAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getAlpha();
    }

    // Reads the strip as square frames stacked top to bottom, each as tall as the strip is wide.
    // Frame n starts at row n times the width: row 9900 for frame 50 of the 198-wide knob. Returns
    // true at the first differing pixel and false only after every pixel matched.
    bool framesDiffer (const juce::Image& strip, int frameA, int frameB)
    {
        const auto side = strip.getWidth();

        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (strip.getPixelAt (x, frameA * side + y) != strip.getPixelAt (x, frameB * side + y))
                    return true;

        return false;
    }
}

TEST (Artwork, EveryPictureDecodesAtItsSizeWithTheRightAlphaChannel)
{
    struct Case
    {
        const char* name;
        const char* data;
        int size;
        int width;
        int height;
        bool alpha;
    };
    // The knob's 19998 rows hold 101 frames of 198 by 198.
    const Case cases[] = {
        { "pedal", BinaryData::pedal_png, BinaryData::pedal_pngSize, 800, 860, false },
        { "knob", BinaryData::knob_png, BinaryData::knob_pngSize, 198, 19998, true },
        { "light-on", BinaryData::lighton_png, BinaryData::lighton_pngSize, 78, 78, true },
        { "light-off", BinaryData::lightoff_png, BinaryData::lightoff_pngSize, 78, 78, true },
        { "switch-up", BinaryData::switchup_png, BinaryData::switchup_pngSize, 540, 530, true },
        { "switch-down", BinaryData::switchdown_png, BinaryData::switchdown_pngSize, 540, 530, true },
        { "gate-lit", BinaryData::gatelit_png, BinaryData::gatelit_pngSize, 78, 78, true },
        { "gate-dark", BinaryData::gatedark_png, BinaryData::gatedark_pngSize, 78, 78, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The data must hold at least the 8-byte PNG signature before it is read into.
        ASSERT_GT (c.size, 8);
        // Bytes 1 to 3 of a PNG signature spell "PNG", so non-PNG data fails here before decoding.
        EXPECT_EQ (juce::String::fromUTF8 (c.data + 1, 3), "PNG");

        const auto image = load (c.data, c.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        // pedal is the one picture expected without an alpha channel.
        EXPECT_EQ (image.hasAlphaChannel(), c.alpha);
    }
}

TEST (Artwork, TheCacheHandsOutOneDecodedFilmStrip)
{
    const auto first = load (BinaryData::knob_png, BinaryData::knob_pngSize);
    const auto second = load (BinaryData::knob_png, BinaryData::knob_pngSize);
    // Equal pixel-data pointers mean both loads share one decoded image instead of two copies of
    // the strip.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
}

TEST (Artwork, TheFilmStripTurnsItsKnobFrameByFrameOnATransparentGround)
{
    const auto strip = load (BinaryData::knob_png, BinaryData::knob_pngSize);
    // 101 frames, numbered 0 to 100.
    ASSERT_EQ (strip.getHeight(), 101 * 198);

    for (const auto frame : { 0, 50, 100 })
    {
        SCOPED_TRACE (frame);
        const auto top = frame * 198;
        // Opposite corners of each checked frame must be transparent.
        EXPECT_EQ (alphaAt (strip, 0, top), 0);
        EXPECT_EQ (alphaAt (strip, 197, top + 197), 0);
        EXPECT_EQ (alphaAt (strip, 99, top + 99), 255); // the knob's centre
        EXPECT_EQ (alphaAt (strip, 30, top + 99), 255); // its left flank
    }

    // Neighbouring frames differ, so every step of the threshold shows.
    EXPECT_TRUE (framesDiffer (strip, 0, 1));
    // Neighbouring pairs at the start, middle and end of the strip.
    EXPECT_TRUE (framesDiffer (strip, 49, 50));
    EXPECT_TRUE (framesDiffer (strip, 99, 100));
}

TEST (Artwork, ThePointerSweepsClockwiseFromLowerLeftThroughTheTopToLowerRight)
{
    const auto strip = load (BinaryData::knob_png, BinaryData::knob_pngSize);

    // The pointer is a light line on the cap: find the brightest spot on a ring around the centre.
    const auto pointerDirection = [&strip] (int frame) {
        // Holds the direction with the highest warmth found so far.
        juce::Point<float> brightest;
        auto best = -1.0f;

        // 360 one-degree steps around a circle of radius 40 pixels centred on (99, 99) of the
        // frame. The direction (sin, -cos) points up at step 0 and turns clockwise on screen
        // because image y grows downward: step 90 gives (1, 0), to the right.
        for (int step = 0; step < 360; ++step)
        {
            const auto angle = juce::degreesToRadians (static_cast<float> (step));
            const juce::Point<float> direction { std::sin (angle), -std::cos (angle) };
            const auto x = juce::roundToInt (99.0f + 40.0f * direction.x);
            const auto y = juce::roundToInt (99.0f + 40.0f * direction.y) + frame * 198;
            const auto pixel = strip.getPixelAt (x, y);
            // Cream paint is the only warm colour on the knob: metal and plastic are neutral or cool.
            const auto warmth = pixel.getFloatRed() - pixel.getFloatBlue();

            // A strict comparison keeps the earliest angle on a tie.
            if (warmth > best)
            {
                best = warmth;
                brightest = direction;
            }
        }

        return brightest;
    };

    const auto atMinimum = pointerDirection (0);
    const auto atMiddle = pointerDirection (50);
    const auto atMaximum = pointerDirection (100);

    // The minimum must point down and to the left, the middle almost straight up (y below -0.99 is
    // within about 8 degrees of vertical), and the maximum down and to the right.
    EXPECT_LT (atMinimum.x, -0.3f);
    EXPECT_GT (atMinimum.y, 0.7f);
    EXPECT_NEAR (atMiddle.x, 0.0f, 0.05f);
    EXPECT_LT (atMiddle.y, -0.99f);
    EXPECT_GT (atMaximum.x, 0.3f);
    EXPECT_GT (atMaximum.y, 0.7f);
}

TEST (Artwork, LampsAndTreadlesKeepTheMarginsTheirButtonsExpect)
{
    struct LampCase
    {
        const char* name;
        juce::Image lit, dark;
    };
    // Each lamp pairs its lit and dark pictures.
    const LampCase lamps[] = {
        { "on/off", load (BinaryData::lighton_png, BinaryData::lighton_pngSize),
          load (BinaryData::lightoff_png, BinaryData::lightoff_pngSize) },
        { "gate", load (BinaryData::gatelit_png, BinaryData::gatelit_pngSize),
          load (BinaryData::gatedark_png, BinaryData::gatedark_pngSize) },
    };

    for (const auto& lamp : lamps)
    {
        SCOPED_TRACE (lamp.name);

        for (const auto* picture : { &lamp.lit, &lamp.dark })
        {
            // In both states of the 78 by 78 pictures, corners (0, 0) and (77, 77) are transparent
            // and the centre (38, 38) is opaque.
            EXPECT_EQ (alphaAt (*picture, 0, 0), 0);
            EXPECT_EQ (alphaAt (*picture, 77, 77), 0);
            EXPECT_EQ (alphaAt (*picture, 38, 38), 255);
        }

        // The lit lens fills the bezel; the dark one sits smaller inside it.
        EXPECT_EQ (alphaAt (lamp.lit, 21, 38), 255);
        // At (21, 38) the lit picture is opaque and the dark one transparent.
        EXPECT_EQ (alphaAt (lamp.dark, 21, 38), 0);
        // Just below the centre, the lit lens must be strongly red and the dark one dim.
        EXPECT_GT (lamp.lit.getPixelAt (38, 45).getRed(), 200);
        EXPECT_LT (lamp.dark.getPixelAt (38, 45).getBrightness(), 0.4f);
    }

    // The gate's glass is amber, told apart from the red on/off lamp at a glance.
    const auto gateGlow = lamps[1].lit.getPixelAt (38, 50);
    // At the same point, the gate's lit glass has green above 100 and the on/off lamp's stays
    // below.
    EXPECT_GT (gateGlow.getGreen(), 100);
    EXPECT_LT (lamps[0].lit.getPixelAt (38, 50).getGreen(), 100);

    const auto up = load (BinaryData::switchup_png, BinaryData::switchup_pngSize);
    const auto down = load (BinaryData::switchdown_png, BinaryData::switchdown_pngSize);

    for (const auto* treadle : { &up, &down })
    {
        // Row 265 is the middle of the 530-row pictures. Columns 5 and 534 lie in the transparent
        // side margins; columns 40 and 500 lie on the plate.
        EXPECT_EQ (alphaAt (*treadle, 5, 265), 0);
        EXPECT_EQ (alphaAt (*treadle, 534, 265), 0);
        EXPECT_EQ (alphaAt (*treadle, 40, 265), 255);
        EXPECT_EQ (alphaAt (*treadle, 500, 265), 255);
    }

    // Pressed, the plate's front edge dips: it ends higher up the picture.
    EXPECT_EQ (alphaAt (up, 270, 512), 255);
    // Row 512 is fully opaque when up but not when down, while row 500 is still opaque when down.
    EXPECT_LT (alphaAt (down, 270, 512), 255);
    EXPECT_EQ (alphaAt (down, 270, 500), 255);
}
