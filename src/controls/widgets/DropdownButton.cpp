#include "controls/widgets/DropdownButton.h"

#include "controls/widgets/Palette.h"

#include <functional>

/** The transparent cover over the window while the menu is open. The framework passes the click
    that closes a menu on to whatever lies under the pointer once the menu has gone; with the
    cover there, that is the cover, and the click changes nothing. A press that closed the menu
    keeps the cover until it is released, so its drag and release reach nothing either. */
class DropdownButton::ClickGuard : public juce::Component
{
public:
    explicit ClickGuard (std::function<void()> onReleased)
        : onRelease (std::move (onReleased))
    {
        setInterceptsMouseClicks (true, false);
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
        setAccessible (false);
        setAlwaysOnTop (true);
    }

    bool isPressed() const noexcept { return pressed; }

    void mouseDown (const juce::MouseEvent&) override { pressed = true; }

    void mouseUp (const juce::MouseEvent&) override
    {
        pressed = false;
        onRelease();
    }

private:
    std::function<void()> onRelease;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickGuard)
};

DropdownButton::DropdownButton()
{
    juce::Button::addListener (this);
}

DropdownButton::~DropdownButton()
{
    clickGuard.reset();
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

    g.setColour (juce::Colour (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown ? Palette::dropdownBodyHighlighted : Palette::dropdownBody));
    g.fillRoundedRectangle (0.0f, 0.0f, static_cast<float> (w), height, 2.0f);

    // Top-aligned rather than centred: the indent alone places the line.
    g.setColour (juce::Colour (Palette::dropdownText));
    g.setFont (getLookAndFeel().getTextButtonFont (*this, h));
    const auto yIndent = juce::jmin (4, juce::roundToInt (height * 0.3f));
    g.drawText (getName(), 6, yIndent, w - h - 12, h - 2 * yIndent, juce::Justification::left, true);

    const auto s = height * 0.25f;
    const auto cx = static_cast<float> (w - h + 6) + s * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (cx - s, height * 0.36f, cx + s, height * 0.36f, cx, height * 0.63f);
    g.setColour (juce::Colour (Palette::softArrow));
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

    coverWindow();

    // The menu may outlive the button (the editor can close while it is open).
    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<DropdownButton> (this)] (int itemId) {
        if (safeThis != nullptr)
            safeThis->menuClosed (itemId);
    });
}

juce::Component& DropdownButton::coveredArea()
{
    // The outermost component inside any window frame: the editor in a host, the application's
    // content in the standalone. A window frame itself takes no children.
    juce::Component* area = this;

    while (auto* parent = area->getParentComponent())
    {
        if (dynamic_cast<juce::ResizableWindow*> (parent) != nullptr)
            break;

        area = parent;
    }

    return *area;
}

void DropdownButton::coverWindow()
{
    menuIsOpen = true;

    // Released on the guard's own mouse-up, so it goes after that call has returned.
    clickGuard = std::make_unique<ClickGuard> ([safeThis = juce::Component::SafePointer<DropdownButton> (this)] {
        juce::MessageManager::callAsync ([safeThis] {
            if (safeThis != nullptr)
                safeThis->uncoverWindowUnlessPressed();
        });
    });

    auto& area = coveredArea();
    area.addAndMakeVisible (*clickGuard);
    clickGuard->setBounds (area.getLocalBounds());
}

void DropdownButton::uncoverWindowUnlessPressed()
{
    if (! menuIsOpen && clickGuard != nullptr && ! clickGuard->isPressed())
        clickGuard.reset();
}

void DropdownButton::menuClosed (int itemId)
{
    menuIsOpen = false;
    uncoverWindowUnlessPressed();

    // On X11 the display server's notice that the menu no longer covers the window (its
    // exposure) can sit unread in the client library's queue until some other event arrives:
    // the framework reads the connection only when it becomes readable, and its own requests
    // may have pulled the notice off it already. Until then the menu's picture stays on the
    // screen, so the window is painted anew from here.
    coveredArea().repaint();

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
