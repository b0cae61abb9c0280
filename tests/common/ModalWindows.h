#pragma once

#include "common/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Finding and answering the windows that controls open asynchronously (alert boxes, dialogs,
    menus), as a user at the screen would. */
namespace ModalWindows
{
    /** The topmost modal window when it is of the given type, else null. */
    template <typename WindowType>
    WindowType* topmost()
    {
        return dynamic_cast<WindowType*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    inline int numOpen()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }

    /** The first text button inside the component that shows the given text. */
    inline juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

            if (auto* inner = findButton (*child, text))
                return inner;
        }

        return nullptr;
    }

    /** The first descendant of the given type. */
    template <typename ComponentType>
    ComponentType* findChild (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<ComponentType*> (child))
                return found;

            if (auto* inner = findChild<ComponentType> (*child))
                return inner;
        }

        return nullptr;
    }

    /** Clicks a button the way the framework delivers a click, then lets everything it set off
        (modal callbacks, deletions, posted notices) run. */
    inline void click (juce::Button& button)
    {
        button.triggerClick();
        drainMessageQueue();
    }

    inline void pressKey (juce::Component& component, const juce::KeyPress& key)
    {
        component.keyPressed (key);
        drainMessageQueue();
    }

    /** Ends every modal window still open, so that nothing leaks into the next test. */
    inline void closeAll()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        drainMessageQueue();
    }

    /** The popup menu windows on the desktop, the most recently opened last. */
    inline juce::Array<juce::Component*> openMenus()
    {
        juce::Array<juce::Component*> menus;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
                menus.add (c);

        return menus;
    }

    /** Paints a desktop window into a picture of another one at their relative screen places,
        for screenshots of a window with a menu or dialog over it. */
    inline void paintOver (juce::Image& picture, juce::Component& base, juce::Component& window)
    {
        const auto offset = window.getScreenPosition() - base.getScreenPosition();
        juce::Graphics g (picture);
        g.drawImageAt (window.createComponentSnapshot (window.getLocalBounds()), offset.x, offset.y);
    }

    inline bool savePng (const juce::Image& picture, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out);
    }
}
