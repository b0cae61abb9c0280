#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The plug-in's one drawing style: dark surfaces, grey text and an amber accent, flat buttons
    that join into groups, compact menus, a plain black value bubble, and alert boxes of its own
    where the platform has no native ones.

    Everything it does not override is drawn by the framework's dark V4 scheme with the colours
    set in the constructor. All calls come from the framework on the message thread.
*/
class OrvaneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrvaneLookAndFeel();

    // Button
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;

    // TextEditor
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    // BubbleComponent
    void drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble,
                     const juce::Point<float>& tip, const juce::Rectangle<float>& body) override;

    // PopupMenu
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // ComboBox
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;

    // Slider
    juce::Font getSliderPopupFont (juce::Slider& slider) override;
    int getSliderPopupPlacement (juce::Slider& slider) override;

    // AlertWindow: only where the platform has no native alert box (Linux); elsewhere the
    // framework shows the native one and never asks for these.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Array<int> getWidthsForTextButtons (juce::AlertWindow& window, const juce::Array<juce::TextButton*>& buttons) override;

    // DocumentWindow
    void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneLookAndFeel)
};
