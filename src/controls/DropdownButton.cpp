#include "controls/DropdownButton.h"

namespace
{
    constexpr juce::uint32 bodyColour = 0xff956d18;
    constexpr juce::uint32 bodyColourHighlighted = 0xffb3965a;
    constexpr juce::uint32 arrowColour = 0x7fffffff;
}

DropdownButton::DropdownButton()
{
    juce::Button::addListener (this);
}

DropdownButton::~DropdownButton()
{
    juce::Button::removeListener (this);
}

void DropdownButton::addListener (Listener* listener)
{
    listeners.add (listener);
}

void DropdownButton::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void DropdownButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto height = static_cast<float> (h);

    g.setColour (juce::Colour (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown ? bodyColourHighlighted : bodyColour));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), height, 2.0f);

    // Top-aligned rather than centred: the indent alone places the line.
    g.setColour (juce::Colours::black);
    g.setFont (getLookAndFeel().getTextButtonFont (*this, h));
    const auto yIndent = juce::jmin (4, juce::roundToInt (height * 0.3f));
    g.drawText (getName(), 6, yIndent, w - h - 12, h - 2 * yIndent, juce::Justification::left, true);

    const auto s = height * 0.25f;
    const auto cx = static_cast<float> (w - h + 6) + s * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (cx - s, height * 0.36f, cx + s, height * 0.36f, cx, height * 0.63f);
    g.setColour (juce::Colour (arrowColour));
    g.fillPath (arrow);
}

void DropdownButton::buttonClicked (juce::Button*)
{
    // Newest listener first; a listener may delete the button, and then nobody may touch it.
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.dropdownMenuAboutToShow (*this); });

    if (checker.shouldBailOut())
        return;

    // An empty menu opens no window and never reports back, so the button settles now.
    if (menu.getNumItems() == 0)
    {
        menuClosed (0);
        return;
    }

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMaximumNumColumns (1);

    // The menu may outlive the button (the editor can close while it is open).
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<DropdownButton> (this)] (int itemId)
    {
        if (safeThis != nullptr)
            safeThis->menuClosed (itemId);
    });
}

void DropdownButton::menuClosed (int itemId)
{
    if (itemId != 0)
    {
        const juce::Component::BailOutChecker checker (this);
        listeners.callChecked (checker, [this, itemId] (Listener& l) { l.dropdownItemChosen (*this, itemId); });

        if (checker.shouldBailOut())
            return;
    }

    // The menu took the mouse while it was open; without this the button would stay drawn as
    // pressed or hovered after it closed.
    focusLost (juce::Component::focusChangedByMouseClick);
}
