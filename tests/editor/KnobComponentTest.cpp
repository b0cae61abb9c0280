// The threshold knob as a player sees it: the film-strip frame it shows for a value, the value
// bubble while it is turned, and where that bubble appears on the pedal.

#include "common/MessageLoop.h"
#include "controls/widgets/OrvaneLookAndFeel.h"
#include "editor/KnobComponent.h"
#include "editor/PedalComponent.h"
#include "editor/SyntheticMouse.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
    // What the editor does for the whole process: the plug-in's look as everyone's default.
    struct ScopedPluginLook
    {
        ScopedPluginLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
        ~ScopedPluginLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        OrvaneLookAndFeel look;
    };

    juce::Image filmStrip()
    {
        return juce::ImageCache::getFromMemory (BinaryData::knob_png, BinaryData::knob_pngSize);
    }

    // Frame k of the strip scaled into a square, as it should land on screen.
    juce::Image expectedFrame (int frame, int side)
    {
        const auto strip = filmStrip();
        const auto width = strip.getWidth();
        juce::Image image (juce::Image::ARGB, side, side, true);
        juce::Graphics g (image);
        g.drawImage (strip, 0, 0, side, side, 0, frame * width, width, width);
        return image;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

TEST (KnobComponent, ShowsTheFilmStripFrameOfItsValue)
{
    KnobComponent knob (filmStrip(), 100);
    knob.setBounds (0, 0, 99, 99);

    struct Case
    {
        double value;
        int frame;
    };
    const Case cases[] = { { 0.0, 0 }, { 0.005, 0 }, { 0.5, 50 }, { 0.994, 99 }, { 0.999, 99 }, { 1.0, 100 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        knob.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knob.getFrameIndex(), c.frame);
        EXPECT_TRUE (samePixels (knob.createComponentSnapshot (knob.getLocalBounds()), expectedFrame (c.frame, 99)));
    }

    // The comparison above tells frames apart: the last two differ on screen as well.
    EXPECT_FALSE (samePixels (expectedFrame (99, 99), expectedFrame (100, 99)));
}

TEST (KnobComponent, DrawsIntoASquareAtTheLeftOfAWideArea)
{
    KnobComponent knob (filmStrip(), 100);
    knob.setBounds (0, 0, 120, 99);
    const auto snapshot = knob.createComponentSnapshot (knob.getLocalBounds());

    EXPECT_TRUE (samePixels (snapshot.getClippedImage ({ 0, 0, 99, 99 }).createCopy(), expectedFrame (50, 99)));

    for (int y = 0; y < 99; ++y)
        for (int x = 99; x < 120; ++x)
            ASSERT_EQ (snapshot.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (KnobComponent, BubbleShowsThePositionInTheRangeWithTwoDecimals)
{
    KnobComponent knob (filmStrip(), 100);

    struct Case
    {
        double minimum, maximum, value;
        const char* text;
    };
    const Case cases[] = {
        { 0.0, 1.0, 0.0, "0.00" },
        { 0.0, 1.0, 0.125, "0.13" },
        { 0.0, 1.0, 0.5, "0.50" },
        { 0.0, 1.0, 1.0, "1.00" },
        // Not the value itself: its place between the ends.
        { -70.0, 10.0, -30.0, "0.50" },
        { -70.0, 10.0, 10.0, "1.00" },
    };

    for (const auto& c : cases)
    {
        knob.setRange (c.minimum, c.maximum, 0.0);
        EXPECT_EQ (knob.getTextFromValue (c.value), c.text) << c.minimum << " .. " << c.maximum << ": " << c.value;
    }
}

TEST (KnobComponent, DraggingUpRaisesTheValueAndShowsABubbleBelowTheKnobUntilRelease)
{
    ScopedPluginLook look;
    PedalComponent pedal;
    pedal.setSize (400, 430);
    auto& knob = pedal.getKnob();
    knob.setValue (0.5, juce::dontSendNotification);

    const juce::Point<float> start { 50.0f, 50.0f };
    knob.mouseDown (mouseEventAt (knob, start, start, false));
    // 250 pixels of travel cover the whole range, so 50 pixels up add a fifth.
    knob.mouseDrag (mouseEventAt (knob, start.translated (0.0f, -50.0f), start, true));

    EXPECT_NEAR (knob.getValue(), 0.7, 1.0e-6);
    auto* bubble = knob.getPopupDisplay();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &pedal);
    EXPECT_TRUE (bubble->isVisible());

    // The black box sits below the knob (there is more room there), centred on it, its top
    // edge 10 pixels under the knob's bottom edge.
    const auto shown = pedal.createComponentSnapshot (pedal.getLocalBounds());
    const auto isBox = [&shown] (int x, int y) { return shown.getPixelAt (x, y) == juce::Colour (0xff000000); };
    constexpr int aboveText = 157;
    ASSERT_TRUE (isBox (197, aboveText));

    auto left = 197, right = 197;
    while (isBox (left - 1, aboveText))
        --left;
    while (isBox (right + 1, aboveText))
        ++right;

    EXPECT_NEAR ((left + right + 1) / 2.0, 197.5, 1.0);
    EXPECT_GT (right - left, 30);
    EXPECT_FALSE (isBox (left + 2, 154));
    EXPECT_TRUE (isBox (left + 2, 155));
    EXPECT_TRUE (isBox (left + 2, 186));
    EXPECT_FALSE (isBox (left + 2, 187));

    knob.mouseUp (mouseEventAt (knob, start.translated (0.0f, -50.0f), start, true));
    EXPECT_TRUE (runMessageLoopUntil ([&knob] { return knob.getPopupDisplay() == nullptr; }));
}

TEST (KnobComponent, AWheelNotchMovesTheValueAndShowsItInTheBubble)
{
    PedalComponent pedal;
    pedal.setSize (400, 430);
    auto& knob = pedal.getKnob();
    knob.setValue (0.5, juce::dontSendNotification);

    juce::MouseWheelDetails notch;
    notch.deltaX = 0.0f;
    notch.deltaY = 1.0f / 8.0f;
    notch.isReversed = false;
    notch.isSmooth = false;
    notch.isInertial = false;
    const juce::Point<float> centre { 50.0f, 50.0f };
    // No button held: a wheel turned while dragging belongs to the drag.
    knob.mouseWheelMove (mouseEventAt (knob, centre, centre, false, {}), notch);

    EXPECT_GT (knob.getValue(), 0.5);
    ASSERT_NE (knob.getPopupDisplay(), nullptr);
    EXPECT_TRUE (knob.getPopupDisplay()->isVisible());
    EXPECT_TRUE (runMessageLoopUntil ([&knob] { return knob.getPopupDisplay() == nullptr; }));
}

TEST (KnobComponent, ClicksAndProgramChangesShowNoBubbleAndDeletingTheKnobTakesItsBubble)
{
    PedalComponent pedal;
    pedal.setSize (400, 430);
    auto& knob = pedal.getKnob();
    const juce::Point<float> centre { 50.0f, 50.0f };

    knob.mouseDown (mouseEventAt (knob, centre, centre, false));
    knob.mouseUp (mouseEventAt (knob, centre, centre, false));
    knob.setValue (0.2);
    EXPECT_EQ (knob.getPopupDisplay(), nullptr);
    // The knob, the footswitch and the two lamps.
    EXPECT_EQ (pedal.getNumChildComponents(), 4);

    {
        KnobComponent doomed (filmStrip(), 100);
        doomed.setBounds (148, 46, 99, 99);
        pedal.addAndMakeVisible (doomed);
        doomed.enablePopupDisplay (&pedal);
        doomed.mouseDown (mouseEventAt (doomed, centre, centre, false));
        doomed.mouseDrag (mouseEventAt (doomed, centre.translated (0.0f, -10.0f), centre, true));
        ASSERT_NE (doomed.getPopupDisplay(), nullptr);
        EXPECT_EQ (pedal.getNumChildComponents(), 6);
    }

    EXPECT_EQ (pedal.getNumChildComponents(), 4);
}
