#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PresetsManager;

/** The content of the "Save Preset" dialog: a name, a category chosen from the stored ones or
    typed anew, and OK and Cancel.

    OK stores the processor's present state as a new preset and closes the dialog; it does not
    make that preset current. When the name or the category is empty, or the store could not
    write the row, a message box says so and the dialog stays open with everything typed.

    The name field is the first to take the keyboard when the dialog becomes active, and escape
    reaches the dialog (which closes on it, storing nothing) wherever the keyboard is.
    Message thread only; the panel exists only while its dialog is open.
*/
class PresetSavingComponent : public juce::Component,
                              private juce::Button::Listener
{
public:
    /** Characters a preset name may hold: names stay plain ASCII without quotes. */
    static constexpr const char* allowedNameCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz _-1234567890";
    static constexpr int maximumNameLength = 128;

    PresetSavingComponent (juce::AudioProcessor& processor, PresetsManager& store);
    ~PresetSavingComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void buttonClicked (juce::Button* button) override;
    void storeAndClose();
    void closeDialog();

    juce::TextEditor nameEditor;
    juce::ComboBox categoryBox;
    juce::Label nameLabel;
    juce::Label categoryLabel;
    juce::TextButton cancelButton;
    juce::TextButton okButton;
    juce::AudioProcessor& processor;
    PresetsManager& store;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSavingComponent)
};
