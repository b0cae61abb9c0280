/*
 * Sets the plug-in's colour scheme in the constructor and overrides the framework's drawing hooks
 * for buttons, text fields, value bubbles, menus, combo boxes, slider pop-ups, alert windows and
 * the standalone window's title bar. Several hooks read the component's own colour ids first, so a
 * colour set on one control wins over the scheme, while others paint straight from Palette. Alert
 * windows are built as OrvaneAlertWindow with their buttons, return values and keys chosen here,
 * and title-bar buttons as OrvaneDocumentWindowButton with glyph paths that the button scales to
 * fit.
 */
#include "controls/widgets/OrvaneLookAndFeel.h"

#include "controls/widgets/CatalogEditLabel.h"
#include "controls/widgets/OrvaneAlertWindow.h"
#include "controls/widgets/OrvaneDocumentWindowButton.h"
#include "controls/widgets/Palette.h"

OrvaneLookAndFeel::OrvaneLookAndFeel()
{
    // Transparent, so the menu window is not opaque and the rounded background shows its corners.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (Palette::menuWindow));
    setColour (juce::PopupMenu::textColourId, juce::Colour (Palette::menuText));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (Palette::menuHighlight));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (Palette::menuHighlightedText));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (Palette::fieldBackground));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (Palette::fieldBackground));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (Palette::textSelection));
    setColour (juce::TextButton::textColourOnId, juce::Colour (Palette::buttonText));
    setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::buttonText));
    setColour (juce::TextButton::buttonColourId, juce::Colour (Palette::buttonFace));
    setColour (juce::Label::textColourId, juce::Colour (Palette::labelText));
    // The save dialog's panel, with the menus' grey hairline around it.
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (Palette::dialogPanel));
    setColour (juce::AlertWindow::textColourId, juce::Colour (Palette::alertText));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (Palette::hairline));

    // Native boxes are asked for, so createAlertWindow below is reached only where the framework
    // has none to show.
    setUsingNativeAlertWindows (true);
}

void OrvaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = backgroundColour;

    // Pressed moves the colour further from its own brightness than hover does: 0.2 against 0.1.
    if (shouldDrawButtonAsDown)
        colour = colour.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.contrasting (0.1f);

    // The path is inset half a pixel and drawn one pixel smaller, so a button one pixel wide or
    // high draws nothing.
    const auto width = static_cast<float> (button.getWidth()) - 1.0f;
    const auto height = static_cast<float> (button.getHeight()) - 1.0f;

    if (width <= 0.0f || height <= 0.0f)
        return;

    // Joined buttons read as one bar: only the group's outer corners are rounded.
    const auto left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // Each corner is rounded only when neither of its two sides joins a neighbour: a button
    // connected on its right keeps round left corners and square right ones.
    outline.addRoundedRectangle (0.5f, 0.5f, width, height, 4.0f, 4.0f,
                                 ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    g.setColour (colour);
    g.fillPath (outline);
}

juce::Font OrvaneLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Half the button height, capped at 16: a 24 px button gets 12, a 40 px one 16.
    return juce::Font (juce::jmin (static_cast<float> (buttonHeight) * 0.5f, 16.0f));
}

void OrvaneLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // isEnabled() is false when the editor or any ancestor is disabled.
    if (! editor.isEnabled())
        return;

    // hasKeyboardFocus(true) also counts focus held by a child of the editor; a read-only editor
    // never shows the amber outline.
    const auto focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (focused ? juce::Colour (Palette::focusOutline) : editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

void OrvaneLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&,
                                    const juce::Point<float>&, const juce::Rectangle<float>& body)
{
    // Only the body is filled, square and with no pointer toward the tip.
    g.setColour (juce::Colour (Palette::panel));
    g.fillRect (body);
}

void OrvaneLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The hairline fills the whole rounded rectangle and the face is drawn one pixel inside it,
    // leaving a one-pixel grey border; jmax keeps the face's size from going negative on a tiny
    // menu.
    g.setColour (juce::Colour (Palette::hairline));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height), 2.0f);
    g.setColour (juce::Colour (Palette::menuFace));
    g.fillRoundedRectangle (1.0f, 1.0f, static_cast<float> (juce::jmax (width - 2, 0)),
                            static_cast<float> (juce::jmax (height - 2, 0)), 2.0f);
}

void OrvaneLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool isSeparator, int standardMenuItemHeight,
                                                   int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 200;
        // Separators take half the standard row height, or 10 when that height is zero or less.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    // Every entry gets the same compact row; long names are fitted or cut when drawn.
    idealWidth = 150;
    idealHeight = 20;
}

void OrvaneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (0, 0, width, height);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // The half-pixel offsets put the 1 px line on whole pixels.
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f)), 1.0f);

    // The same soft arrow whether or not the box is enabled.
    const auto centreX = w - 15.0f;
    juce::Path arrow;
    // The arrow points down, centred 15 px from the right edge: at 20 px high it spans 4.6 px
    // either side of that centre and runs from y 7.2 to 12.6.
    arrow.addTriangle (centreX - 0.23f * h, 0.36f * h, centreX + 0.23f * h, 0.36f * h, centreX, 0.63f * h);
    g.setColour (juce::Colour (Palette::softArrow));
    g.fillPath (arrow);
}

juce::Label* OrvaneLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership of the label.
    return new CatalogEditLabel();
}

juce::Font OrvaneLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return juce::Font (20.0f, juce::Font::bold);
}

int OrvaneLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // Both flags let the framework place the bubble above or below the slider.
    return juce::BubbleComponent::above | juce::BubbleComponent::below;
}

juce::AlertWindow* OrvaneLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                                         int numButtons, juce::Component* associatedComponent)
{
    // The window stays owned here until release() hands it to the framework's caller.
    auto window = std::make_unique<OrvaneAlertWindow> (title, message, iconType, associatedComponent);

    // The framework's keys: return for the first button, escape for the one that cancels, and
    // each button's first letter while the letters differ.
    const auto letterOf = [] (const juce::String& text) {
        return juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toLowerCase (text[0])), 0, 0);
    };

    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);
    const auto returnKey = juce::KeyPress (juce::KeyPress::returnKey);

    // One button returns 0; with two, the first returns 1 and the second 0; with three, 1, 2 and
    // 0, so escape always goes to the button returning 0. Any other count adds no buttons.
    if (numButtons == 1)
    {
        window->addOrvaneButton (button1, 0, escape, returnKey);
    }
    else if (numButtons == 2)
    {
        const auto letter1 = letterOf (button1);
        const auto letter2 = letterOf (button2);
        window->addOrvaneButton (button1, 1, returnKey, letter1);
        // Two buttons with the same first letter leave the second without one: Save and Skip both
        // give s, so only Save answers to it.
        window->addOrvaneButton (button2, 0, escape, letter1 == letter2 ? juce::KeyPress() : letter2);
    }
    else if (numButtons == 3)
    {
        const auto letter1 = letterOf (button1);
        const auto letter2 = letterOf (button2);
        window->addOrvaneButton (button1, 1, letter1);
        window->addOrvaneButton (button2, 2, letter1 == letter2 ? juce::KeyPress() : letter2);
        window->addOrvaneButton (button3, 0, escape);
    }

    // Set on each button after it is added, these colours override the look and feel's button
    // colours for the alert's buttons only.
    for (auto* button : window->getButtons())
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (Palette::toolBarButton));
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::toolBarButtonText));
    }

    return window.release();
}

int OrvaneLookAndFeel::getAlertWindowButtonHeight()
{
    // Kept equal to OrvaneAlertWindow's layout constant so the framework's measurements agree with
    // the box's own layout.
    return OrvaneAlertWindow::buttonHeight;
}

juce::Font OrvaneLookAndFeel::getAlertWindowTitleFont()
{
    return juce::Font (15.0f, juce::Font::bold);
}

juce::Font OrvaneLookAndFeel::getAlertWindowMessageFont()
{
    return juce::Font (14.0f);
}

juce::Font OrvaneLookAndFeel::getAlertWindowFont()
{
    return juce::Font (14.0f);
}

juce::Array<int> OrvaneLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&, const juce::Array<juce::TextButton*>& buttons)
{
    juce::Array<int> widths;
    // Every button gets the same fixed width: three buttons give 70, 70 and 70.
    widths.insertMultiple (0, OrvaneAlertWindow::buttonWidth, buttons.size());
    return widths;
}

void OrvaneLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                    bool drawTitleTextOnLeft)
{
    // Nothing is drawn when either size is zero.
    if (w * h == 0)
        return;

    g.fillAll (juce::Colour (Palette::titleBar));

    const juce::Font font (static_cast<float> (h) * 0.65f, juce::Font::plain);
    g.setFont (font);

    auto textW = font.getStringWidth (window.getName());
    auto iconW = 0;
    auto iconH = 0;

    if (icon != nullptr)
    {
        iconH = static_cast<int> (font.getHeight());
        // The icon is as tall as the font, keeps its aspect ratio, and has 4 px of gap before the
        // text.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    textW = juce::jmin (titleSpaceW, textW + iconW);
    // Worked case: w 400, a title space starting at 0 and 250 wide, text 200 wide: centring gives
    // 100, which would end at 300, so the check below pulls it back to 50.
    auto textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax (titleSpaceX, (w - textW) / 2);

    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;

    if (icon != nullptr)
    {
        // An inactive window's icon is drawn at 60% opacity.
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        textX += iconW;
        textW -= iconW;
    }

    // A text colour set on the window wins, then one set on this look and feel, then the palette's
    // white.
    if (window.isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (window.findColour (juce::DocumentWindow::textColourId));
    else if (isColourSpecified (juce::DocumentWindow::textColourId))
        g.setColour (findColour (juce::DocumentWindow::textColourId));
    else
        g.setColour (juce::Colour (Palette::titleText));

    g.drawText (window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, true);
}

juce::Button* OrvaneLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Close and minimise glyphs are drawn in a unit square with strokes 0.15 thick; the button
    // scales every path to its glyph box, so only proportions matter.
    constexpr auto thickness = 0.15f;
    juce::Path shape;

    if (buttonType == juce::DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        return new OrvaneDocumentWindowButton ("close", juce::Colour (Palette::closeButton), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new OrvaneDocumentWindowButton ("minimise", juce::Colour (Palette::minimiseButton), shape, shape);
    }

    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);

        // Two overlapping frames: the window is already maximised.
        juce::Path fullScreenShape;
        // Drawn in coordinates from 0 to 145: an open L for the back frame and a full square for
        // the front one.
        fullScreenShape.startNewSubPath (45.0f, 100.0f);
        fullScreenShape.lineTo (0.0f, 100.0f);
        fullScreenShape.lineTo (0.0f, 0.0f);
        fullScreenShape.lineTo (100.0f, 0.0f);
        fullScreenShape.lineTo (100.0f, 45.0f);
        fullScreenShape.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        // Stroking 30 wide turns the open outline into a filled shape, because the button fills
        // its paths rather than stroking them.
        juce::PathStrokeType (30.0f).createStrokedPath (fullScreenShape, fullScreenShape);

        return new OrvaneDocumentWindowButton ("maximise", juce::Colour (Palette::maximiseButton), shape, fullScreenShape);
    }

    // Any other button type gets no button from this look and feel.
    return nullptr;
}
