#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** An alert box in the plug-in's own style, for platforms whose framework has no native one
    (Linux): a dark box no wider than the plug-in window, the icon whole in the amber accent at
    its top left, the title and the message beside it, and the buttons at the bottom right drawn
    like the tool bar's.

    The look and feel creates it in place of the framework's own alert window; the framework's
    alert window does the rest (modality, keys, results). Message thread only.
*/
class OrvaneAlertWindow : public juce::AlertWindow
{
public:
    static constexpr int boxWidth = 340;
    static constexpr int margin = 16;
    static constexpr int iconSize = 36;
    static constexpr int iconGap = 14;
    static constexpr int buttonWidth = 70;
    static constexpr int buttonHeight = 24;
    static constexpr int buttonGap = 8;

    OrvaneAlertWindow (const juce::String& title, const juce::String& message,
                       juce::MessageBoxIconType iconType, juce::Component* associatedComponent);
    ~OrvaneAlertWindow() override;

    /** Adds a button as the framework's alert window does; the first one added sits rightmost. */
    void addOrvaneButton (const juce::String& text, int returnValue,
                          const juce::KeyPress& shortcut1, const juce::KeyPress& shortcut2 = {});

    /** The buttons, in the order they were added. */
    const std::vector<juce::TextButton*>& getButtons() const noexcept { return buttons; }

    juce::Rectangle<int> getIconArea() const noexcept { return { margin, margin, iconSize, iconSize }; }
    juce::Rectangle<int> getTextArea() const noexcept { return textArea; }

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    juce::AttributedString createText() const;
    void layOut();
    void drawIcon (juce::Graphics& g) const;

    juce::String title, message;
    juce::Component::SafePointer<juce::Component> associatedComponent;
    std::vector<juce::TextButton*> buttons;
    juce::TextLayout textLayout;
    juce::Rectangle<int> textArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneAlertWindow)
};
