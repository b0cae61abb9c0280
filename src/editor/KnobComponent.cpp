#include "editor/KnobComponent.h"

#include <cmath>

/** The value bubble: a black box with the value in bold, shown next to the knob while it is being
    turned and removed at the first quarter-second tick after the mouse is let go. */
class KnobComponent::PopupDisplayComponent : public juce::BubbleComponent,
                                             private juce::Timer
{
public:
    explicit PopupDisplayComponent (KnobComponent& knob)
        : owner (knob),
          font (knob.getLookAndFeel().getSliderPopupFont (knob))
    {
        setAlwaysOnTop (true);
        setAllowedPlacement (owner.getLookAndFeel().getSliderPopupPlacement (owner));
        setLookAndFeel (&owner.getLookAndFeel());
    }

    ~PopupDisplayComponent() override = default;

    void updatePosition (const juce::String& newText)
    {
        text = newText;
        setPosition (&owner, 15, 10);
        repaint();
    }

    void restartCountdown() { startTimer (hideDelayMs); }

    const juce::String& getText() const noexcept { return text; }

    void getContentSize (int& width, int& height) override
    {
        width = font.getStringWidth (text) + 18;
        height = static_cast<int> (font.getHeight() * 1.6f);
    }

    void paintContent (juce::Graphics& g, int width, int height) override
    {
        g.setFont (font);
        g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
        g.drawFittedText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, 1);
    }

private:
    static constexpr int hideDelayMs = 250;

    void timerCallback() override
    {
        // A held button means the user is still on the knob, even if the mouse is still.
        if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            return;

        owner.popupDisplay.reset(); // deletes this bubble; nothing here may touch it afterwards
    }

    KnobComponent& owner;
    juce::Font font;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};

KnobComponent::KnobComponent (juce::Image strip, int lastFrame)
    : filmStrip (std::move (strip)),
      lastFrameIndex (lastFrame)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The attachment gives the knob the parameter's own range and value later.
    setValue (0.5, juce::dontSendNotification);
    setRange (0.0, 1.0, 0.0);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setScrollWheelEnabled (true);
}

// The bubble goes first: it may still be a child of the pedal or a window on the desktop.
KnobComponent::~KnobComponent() = default;

void KnobComponent::enablePopupDisplay (juce::Component* parentForPopup)
{
    popupParent = parentForPopup;
    popupEnabled = true;
}

int KnobComponent::getFrameIndex()
{
    const auto proportion = static_cast<float> (valueToProportionOfLength (getValue()));
    return static_cast<int> (static_cast<float> (lastFrameIndex) * proportion);
}

juce::BubbleComponent* KnobComponent::getPopupDisplay() const noexcept
{
    return popupDisplay.get();
}

void KnobComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (isEnabled())
        juce::Slider::mouseDrag (event);

    if (popupEnabled)
        showPopupDisplay();
}

void KnobComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // The slider passes the wheel on to the parent itself when it is disabled or does not use it.
    juce::Slider::mouseWheelMove (event, wheel);

    if (popupEnabled)
        showPopupDisplay();
}

void KnobComponent::paint (juce::Graphics& g)
{
    if (! filmStrip.isValid())
        return;

    const auto frameSize = filmStrip.getWidth();
    g.drawImage (filmStrip, 0, 0, knobSize, knobSize, 0, getFrameIndex() * frameSize, frameSize, frameSize);
}

void KnobComponent::resized()
{
    juce::Slider::resized();
    knobSize = juce::jmin (getWidth(), getHeight());
}

juce::String KnobComponent::getTextFromValue (double value)
{
    const auto proportion = static_cast<float> ((value - getMinimum()) / (getMaximum() - getMinimum()));
    // The framework's fixed-point formatting rounds ties to even ("0.12" for 0.125); a player
    // reading the bubble expects halves to round up.
    const auto hundredths = std::round (static_cast<double> (proportion) * 100.0);
    return juce::String (hundredths / 100.0, 2);
}

void KnobComponent::showPopupDisplay()
{
    if (popupDisplay == nullptr)
    {
        popupDisplay = std::make_unique<PopupDisplayComponent> (*this);

        if (popupParent != nullptr)
            popupParent->addChildComponent (*popupDisplay);
        else
            popupDisplay->addToDesktop (0);

        popupDisplay->setVisible (true);
    }

    popupDisplay->updatePosition (getTextFromValue (getValue()));
    popupDisplay->restartCountdown();
}
