#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button that shows its component name with a down arrow and, when clicked, opens a menu that
    its listeners fill just before it appears.

    The menu runs asynchronously: hosts run plug-ins without nested modal loops. The button holds
    no selection; what it shows is whatever its owner last set with setName.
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
    void buttonClicked (juce::Button*) override;
    void menuClosed (int itemId);

    juce::ListenerList<Listener> listeners;
    juce::PopupMenu menu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownButton)
};
