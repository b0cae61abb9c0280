#include "controls/widgets/OrvaneAlertWindow.h"

#include "controls/widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int textTop = 18;
    constexpr int buttonsAboveBottom = 14;
    constexpr int buttonsBelowText = 18;
    constexpr float iconStroke = 2.5f;
}

OrvaneAlertWindow::OrvaneAlertWindow (const juce::String& titleText, const juce::String& messageText,
                                      juce::MessageBoxIconType iconType, juce::Component* associated)
    : juce::AlertWindow (titleText, messageText, iconType, associated),
      title (titleText),
      message (messageText),
      associatedComponent (associated)
{
    layOut();
}

OrvaneAlertWindow::~OrvaneAlertWindow() = default;

void OrvaneAlertWindow::addOrvaneButton (const juce::String& buttonText, int returnValue,
                                         const juce::KeyPress& shortcut1, const juce::KeyPress& shortcut2)
{
    addButton (buttonText, returnValue, shortcut1, shortcut2);

    // The framework keeps its buttons to itself: the new one is the text button not seen before.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            if (std::find (buttons.begin(), buttons.end(), button) == buttons.end())
                buttons.push_back (button);

    layOut();
}

void OrvaneAlertWindow::lookAndFeelChanged()
{
    // The framework lays the box out again in its own way here; ours goes over it.
    juce::AlertWindow::lookAndFeelChanged();
    layOut();
}

juce::AttributedString OrvaneAlertWindow::createText() const
{
    auto& lf = getLookAndFeel();
    const auto colour = findColour (textColourId);
    juce::AttributedString words;
    words.setJustification (juce::Justification::topLeft);
    words.setWordWrap (juce::AttributedString::byWord);

    if (title.isNotEmpty())
        words.append (title + (message.isNotEmpty() ? "\n" : ""), lf.getAlertWindowTitleFont(), colour);

    words.append (message, lf.getAlertWindowMessageFont(), colour.withMultipliedAlpha (0.85f));
    return words;
}

void OrvaneAlertWindow::layOut()
{
    const auto textX = margin + iconSize + iconGap;
    const auto textWidth = boxWidth - textX - margin;

    textLayout.createLayout (createText(), static_cast<float> (textWidth));
    const auto textHeight = static_cast<int> (std::ceil (textLayout.getHeight()));

    // A line or two sits level with the icon; more runs on below it.
    const auto top = textHeight < iconSize ? margin + (iconSize - textHeight) / 2 : textTop;
    textArea = { textX, top, textWidth, textHeight };

    const auto contentBottom = juce::jmax (getIconArea().getBottom(), textArea.getBottom());
    const auto buttonsTop = contentBottom + buttonsBelowText;
    const auto height = buttonsTop + buttonHeight + buttonsAboveBottom;

    // The first button (OK, Yes) sits rightmost, Cancel left of it, as in the save dialog.
    auto right = boxWidth - margin;

    for (auto* button : buttons)
    {
        button->setBounds (right - buttonWidth, buttonsTop, buttonWidth, buttonHeight);
        right -= buttonWidth + buttonGap;
    }

    if (isVisible())
        setBounds (getBounds().withSizeKeepingCentre (boxWidth, height));
    else
        centreAroundComponent (associatedComponent.getComponent(), boxWidth, height);

    repaint();
}

void OrvaneAlertWindow::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));
    g.setColour (findColour (outlineColourId));
    g.drawRect (getLocalBounds(), 1);

    drawIcon (g);
    textLayout.draw (g, textArea.toFloat());
}

void OrvaneAlertWindow::drawIcon (juce::Graphics& g) const
{
    const auto type = getAlertType();

    if (type == juce::MessageBoxIconType::NoIcon)
        return;

    // Drawn inside its square with room for the stroke, so nothing of it is cut off.
    const auto area = getIconArea().toFloat().reduced (iconStroke);
    juce::Path outline;
    juce::String symbol;

    if (type == juce::MessageBoxIconType::WarningIcon)
    {
        outline.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        outline = outline.createPathWithRoundedCorners (3.0f);
        symbol = "!";
    }
    else
    {
        outline.addEllipse (area);
        symbol = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
    }

    g.setColour (juce::Colour (Palette::accent));
    g.strokePath (outline, juce::PathStrokeType (iconStroke));

    // The warning's mark sits low, in the wide part of the triangle.
    const auto symbolArea = type == juce::MessageBoxIconType::WarningIcon
        ? area.withTrimmedTop (area.getHeight() * 0.3f)
        : area;
    g.setFont (juce::Font (area.getHeight() * 0.6f, juce::Font::bold));
    g.drawText (symbol, symbolArea, juce::Justification::centred, false);
}
