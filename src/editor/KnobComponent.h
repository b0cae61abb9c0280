#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The pedal's threshold knob: a rotary slider turned by dragging up and down that paints one
    frame of a pre-rendered film strip, and shows its value in a small bubble while it is being
    dragged or wheeled.

    Knows nothing about parameters; the editor binds it with a slider attachment. Message thread
    only.
*/
class KnobComponent : public juce::Slider
{
public:
    /** filmStrip holds square frames stacked top to bottom, each as wide as the strip; frame 0
        is the minimum and lastFrameIndex the maximum. */
    KnobComponent (juce::Image filmStrip, int lastFrameIndex);
    ~KnobComponent() override;

    /** Lets drags and wheel moves show the value bubble, as a child of the given component (or
        as a desktop window of its own when it is null). */
    void enablePopupDisplay (juce::Component* parentForPopup);

    /** The frame painted for the current value. */
    int getFrameIndex();

    /** The bubble while it is shown, otherwise null. */
    juce::BubbleComponent* getPopupDisplay() const noexcept;

    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The bubble's text: the position within the range with two decimals, "0.00" to "1.00". */
    juce::String getTextFromValue (double value) override;

private:
    class PopupDisplayComponent;

    void showPopupDisplay();

    juce::Image filmStrip;
    int lastFrameIndex;
    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    juce::Component* popupParent = nullptr;
    bool popupEnabled = false;
    int knobSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobComponent)
};
