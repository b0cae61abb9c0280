#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A button that shows its component name with a down arrow and, when clicked, opens a menu that
    its listeners fill just before it appears.

    The menu runs asynchronously: hosts run plug-ins without nested modal loops. The button holds
    no selection; what it shows is whatever its owner last set with setName.

    Closing the menu by clicking elsewhere in the window chooses nothing and does nothing else:
    while the menu is open a transparent cover lies over the window, so the closing click lands
    on it rather than on the control under the pointer.
    Message thread only.
*/
class DropdownButton : public juce::TextButton,
                       private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The menu closed on an item; not called when it was dismissed. */
        virtual void dropdownItemChosen (DropdownButton& button, int itemId) = 0;

        /** The menu is about to open: the listener may clear and refill getMenu(). */
        virtual void dropdownMenuAboutToShow (DropdownButton& button) = 0;
    };

    DropdownButton();
    ~DropdownButton() override;

    using juce::TextButton::addListener;
    using juce::TextButton::removeListener;
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    juce::PopupMenu& getMenu() noexcept { return menu; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    class ClickGuard;

    void buttonClicked (juce::Button*) override;
    void menuClosed (int itemId);
    void coverWindow();
    void uncoverWindowUnlessPressed();
    juce::Component& coveredArea();

    juce::ListenerList<Listener> listeners;
    juce::PopupMenu menu;
    std::unique_ptr<ClickGuard> clickGuard;
    bool menuIsOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownButton)
};
