// The look and feel's drawing rules that change what a user sees: button groups, fonts, menu
// metrics, the combo box, the bubble and the title-bar buttons.

#include "controls/widgets/CatalogEditLabel.h"
#include "controls/widgets/OrvaneLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image drawButton (OrvaneLookAndFeel& lookAndFeel, juce::TextButton& button, juce::Colour colour,
                            bool highlighted = false, bool down = false)
    {
        // jmax keeps each side at least one pixel, so a degenerate button still gets an image; the
        // image starts cleared, so every pixel left undrawn has alpha 0.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, button.getWidth()), juce::jmax (1, button.getHeight()), true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, colour, highlighted, down);
        return image;
    }

    // It has no content size and paints nothing, so drawBubble's own shape is the only thing in
    // the image.
    struct EmptyBubble : public juce::BubbleComponent
    {
        void getContentSize (int& width, int& height) override { width = height = 0; }
        void paintContent (juce::Graphics&, int, int) override {}
    };

    // A corner pixel is fully covered only when that corner is square.
    bool isSquare (const juce::Image& image, int x, int y)
    {
        // The pixel one in from a corner is fully opaque only when that corner is square; a
        // rounded corner leaves it partly covered.
        return image.getPixelAt (x, y).getAlpha() == 255;
    }
}

TEST (OrvaneLookAndFeel, JoinedButtonsRoundOnlyTheGroupsOuterCorners)
{
    OrvaneLookAndFeel lookAndFeel;

    struct Case
    {
        const char* name;
        int flags;
        bool topLeft, topRight, bottomLeft, bottomRight;
    };
    using B = juce::Button;
    // A corner is square wherever the button joins a neighbour: for example ConnectedOnRight
    // squares the top-right and bottom-right corners and leaves the left ones round.
    const Case cases[] = {
        { "alone", 0, false, false, false, false },
        { "left of a group", B::ConnectedOnRight, false, true, false, true },
        { "middle", B::ConnectedOnLeft | B::ConnectedOnRight, true, true, true, true },
        { "right of a group", B::ConnectedOnLeft, true, false, true, false },
        { "top of a column", B::ConnectedOnBottom, false, false, true, true },
        { "bottom of a column", B::ConnectedOnTop, true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button;
        button.setSize (60, 24);
        button.setConnectedEdges (c.flags);
        const auto image = drawButton (lookAndFeel, button, juce::Colours::white);

        EXPECT_EQ (isSquare (image, 1, 1), c.topLeft);
        EXPECT_EQ (isSquare (image, 58, 1), c.topRight);
        EXPECT_EQ (isSquare (image, 1, 22), c.bottomLeft);
        EXPECT_EQ (isSquare (image, 58, 22), c.bottomRight);
        // Whatever the corners, the centre shows the given colour unchanged.
        EXPECT_EQ (image.getPixelAt (30, 12), juce::Colours::white);
    }
}

TEST (OrvaneLookAndFeel, ButtonsLightenWhenHoveredAndMoreWhenPressedAndVanishWhenDegenerate)
{
    OrvaneLookAndFeel lookAndFeel;
    juce::TextButton button;
    button.setSize (60, 24);
    const auto black = juce::Colours::black;

    const auto plain = drawButton (lookAndFeel, button, black).getPixelAt (30, 12);
    const auto hovered = drawButton (lookAndFeel, button, black, true, false).getPixelAt (30, 12);
    const auto pressed = drawButton (lookAndFeel, button, black, true, true).getPixelAt (30, 12);
    // A black face stays black when idle and is lightened to red 26 when hovered and 51 when
    // pressed, roughly a tenth and a fifth of full brightness.
    EXPECT_EQ (plain, black);
    EXPECT_NEAR (hovered.getRed(), 26, 1);
    EXPECT_NEAR (pressed.getRed(), 51, 1);

    // A button only one pixel wide or one pixel high must leave every pixel transparent.
    for (const auto& size : { juce::Point<int> (1, 24), juce::Point<int> (60, 1) })
    {
        button.setSize (size.x, size.y);
        const auto image = drawButton (lookAndFeel, button, juce::Colours::white);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << size.x << " x " << size.y;
    }
}

TEST (OrvaneLookAndFeel, TextButtonFontIsHalfTheHeightUpToSixteen)
{
    OrvaneLookAndFeel lookAndFeel;
    juce::TextButton button;

    // The font is half the button height, capped at 16: 24 gives 12, 32 gives 16, and 40 or 90
    // also give 16.
    for (const auto& [height, fontHeight] : { std::pair { 24, 12.0f }, { 20, 10.0f }, { 32, 16.0f }, { 40, 16.0f }, { 90, 16.0f } })
        EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (button, height).getHeight(), fontHeight) << height;
}

TEST (OrvaneLookAndFeel, MenuItemsAreCompactAndSeparatorsHalfARow)
{
    OrvaneLookAndFeel lookAndFeel;

    struct Case
    {
        const char* text;
        bool separator;
        int standardHeight;
        int width, height;
    };
    // Items are 150 by 20 whatever their text length; separators are 200 wide and half the
    // standard height rounded down (24 and 25 both give 12), or 10 when the standard height is 0.
    const Case cases[] = {
        { "Clean", false, 24, 150, 20 },
        { "A preset name far longer than any menu row could ever show", false, 24, 150, 20 },
        { "", true, 24, 200, 12 },
        { "", true, 25, 200, 12 },
        { "", true, 0, 200, 10 },
    };

    for (const auto& c : cases)
    {
        auto width = -1, height = -1;
        lookAndFeel.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, width, height);
        EXPECT_EQ (width, c.width) << c.text << c.separator << c.standardHeight;
        EXPECT_EQ (height, c.height) << c.text << c.separator << c.standardHeight;
    }
}

TEST (OrvaneLookAndFeel, MenusAreNearBlackWithAGreyHairlineAndAmberHighlight)
{
    OrvaneLookAndFeel lookAndFeel;
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackground (g, 100, 60);
    }

    // The outer edge pixels carry the grey hairline, the inside is near black, and the top-left
    // corner is rounded, so it is not fully opaque.
    EXPECT_EQ (image.getPixelAt (50, 0), juce::Colour (0xff515152));
    EXPECT_EQ (image.getPixelAt (0, 30), juce::Colour (0xff515152));
    EXPECT_EQ (image.getPixelAt (50, 30), juce::Colour (0xff0e0e0e));
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255); // rounded corner

    // The menu's background colour id is fully transparent, so only the shape drawn by
    // drawPopupMenuBackground is visible.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xffe19f11));
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), juce::Colour (0xffcccccc));
}

TEST (OrvaneLookAndFeel, ComboBoxArrowLooksTheSameEnabledOrNotAndItsTextBoxIsACatalogLabel)
{
    OrvaneLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (120, 24);

    const auto render = [&] {
        juce::Image image (juce::Image::ARGB, 120, 24, true);
        juce::Graphics g (image);
        // The same box is drawn twice directly with drawComboBox, so the only difference between
        // the two images is whether the box is enabled.
        lookAndFeel.drawComboBox (g, 120, 24, false, 0, 0, 120, 24, box);
        return image;
    };

    const auto enabled = render();
    box.setEnabled (false);
    const auto disabled = render();

    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (enabled.getPixelAt (x, y), disabled.getPixelAt (x, y)) << x << ", " << y;

    // The arrow's centre, 15 pixels from the right edge, is lighter than the box around it.
    EXPECT_GT (enabled.getPixelAt (105, 11).getBrightness(), enabled.getPixelAt (60, 11).getBrightness() + 0.2f);

    // createComboBoxTextBox hands back a new label, which the unique_ptr owns and deletes.
    std::unique_ptr<juce::Label> label (lookAndFeel.createComboBoxTextBox (box));
    EXPECT_NE (dynamic_cast<CatalogEditLabel*> (label.get()), nullptr);
    EXPECT_TRUE (label->getText().isEmpty());
    box.setLookAndFeel (nullptr);
}

TEST (OrvaneLookAndFeel, ValueBubbleIsAPlainBlackBoxWithBoldTwentyPointText)
{
    OrvaneLookAndFeel lookAndFeel;
    juce::Slider slider;
    EmptyBubble bubble;

    juce::Image image (juce::Image::ARGB, 60, 50, true);
    {
        juce::Graphics g (image);
        // The tip is at (30, 0) above a body spanning x 10 to 49 and y 10 to 41, so the two
        // checked pixels are its opposite corners.
        lookAndFeel.drawBubble (g, bubble, { 30.0f, 0.0f }, { 10.0f, 10.0f, 40.0f, 32.0f });
    }

    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (49, 41), juce::Colour (0xff000000));
    // No arrow towards the tip, no outline around the box.
    EXPECT_EQ (image.getPixelAt (30, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (9, 20).getAlpha(), 0);

    EXPECT_TRUE (lookAndFeel.getSliderPopupFont (slider).isBold());
    EXPECT_FLOAT_EQ (lookAndFeel.getSliderPopupFont (slider).getHeight(), 20.0f);
    // The bubble may be placed above or below the slider.
    EXPECT_EQ (lookAndFeel.getSliderPopupPlacement (slider), juce::BubbleComponent::above | juce::BubbleComponent::below);
}

TEST (OrvaneLookAndFeel, TitleBarOffersCloseMinimiseAndMaximiseButtonsOnly)
{
    OrvaneLookAndFeel lookAndFeel;

    struct Case
    {
        int type;
        const char* name;
    };
    const Case cases[] = {
        { juce::DocumentWindow::closeButton, "close" },
        { juce::DocumentWindow::minimiseButton, "minimise" },
        { juce::DocumentWindow::maximiseButton, "maximise" },
    };

    for (const auto& c : cases)
    {
        std::unique_ptr<juce::Button> button (lookAndFeel.createDocumentWindowButton (c.type));
        ASSERT_NE (button, nullptr) << c.name;
        EXPECT_EQ (button->getName(), c.name);
    }

    // Any type that is not one of the three buttons gets no button at all.
    EXPECT_EQ (std::unique_ptr<juce::Button> (lookAndFeel.createDocumentWindowButton (99)), nullptr);
}
