#include "controls/presetbar/PresetSavingComponent.h"

#include "controls/presetbar/ComponentIds.h"
#include "controls/widgets/Palette.h"
#include "presets/PresetsManager.h"

namespace
{
    constexpr int panelWidth = 330;
    constexpr int panelHeight = 203;
}

PresetSavingComponent::PresetSavingComponent (juce::AudioProcessor& p, PresetsManager& presetStore)
    : processor (p),
      store (presetStore)
{
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setText ("Preset Name", juce::dontSendNotification);
    categoryLabel.setJustificationType (juce::Justification::centred);
    categoryLabel.setText ("Category", juce::dontSendNotification);

    // A click on the captions counts as a click on the panel's background.
    nameLabel.setInterceptsMouseClicks (false, false);
    categoryLabel.setInterceptsMouseClicks (false, false);

    nameEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (Palette::dialogInput));
    nameEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (Palette::dialogInputOutline));
    // Typed and pasted characters outside the set are dropped, so a stored name never holds a
    // quote or anything beyond plain ASCII.
    nameEditor.setInputRestrictions (maximumNameLength, allowedNameCharacters);
    nameEditor.setFont (nameLabel.getFont());
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.setTextToShowWhenEmpty ("Please enter a preset name", juce::Colour (Palette::dialogPlaceholder));
    nameEditor.onReturnKey = [this] { storeAndClose(); };
    // Escape belongs to the dialog, which closes on it; a text editor keeps the key otherwise.
    nameEditor.setEscapeAndReturnKeysConsumed (false);
    // The field the dialog hands the keyboard to when it becomes the active window.
    nameEditor.setExplicitFocusOrder (1);

    categoryBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (Palette::dialogInput));
    categoryBox.setColour (juce::ComboBox::outlineColourId, juce::Colour (Palette::dialogInputOutline));
    categoryBox.setName ("save_preset_combobox_name");
    // A category that does not exist yet is created by typing it.
    categoryBox.setEditableText (true);

    cancelButton.setButtonText ("Cancel");
    cancelButton.setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::dialogButtonText));
    cancelButton.setColour (juce::TextButton::buttonColourId, juce::Colour (Palette::dialogButton));
    okButton.setColour (juce::TextButton::buttonColourId, juce::Colour (Palette::dialogButton));
    okButton.setButtonText ("OK");
    okButton.setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::dialogButtonText));
    cancelButton.setComponentID (ID_BTN_PRESET_SAVE_AS_CANCEL);
    okButton.setComponentID (ID_BTN_PRESET_SAVE_AS_OK);

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (categoryLabel);
    addAndMakeVisible (categoryBox);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    okButton.addListener (this);
    cancelButton.addListener (this);

    // Built per opening, so the list is the database as it is now.
    int itemId = 1;

    for (const auto& catalog : store.getCatalogs())
        categoryBox.addItem (catalog, itemId++);

    setSize (panelWidth, panelHeight);
}

PresetSavingComponent::~PresetSavingComponent()
{
    cancelButton.removeListener (this);
    okButton.removeListener (this);
}

void PresetSavingComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (Palette::dialogPanel));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    g.setColour (juce::Colour (Palette::dialogFieldArea));
    g.fillRect (10, 10, getWidth() - 20, 130);
}

void PresetSavingComponent::resized()
{
    nameLabel.setBounds (15, 31, 90, 34);
    nameEditor.setBounds (nameLabel.getRight() + 5, nameLabel.getY(), 200, 34);
    categoryLabel.setBounds (nameLabel.getX(), nameLabel.getBottom() + 20, 90, 34);
    categoryBox.setBounds (nameEditor.getX(), categoryLabel.getY(), 200, 34);
    okButton.setBounds (getWidth() - 68, getHeight() - 30, 60, 20);
    cancelButton.setBounds (okButton.getX() - okButton.getWidth() - 10, okButton.getY(),
                            okButton.getWidth(), okButton.getHeight());

    // A single line sits vertically centred only with a top indent to match the font.
    const auto topIndent = static_cast<int> ((static_cast<float> (nameEditor.getHeight()) - nameEditor.getFont().getHeight()) * 0.5f);
    nameEditor.setIndents (5, topIndent);
}

void PresetSavingComponent::mouseDown (const juce::MouseEvent&)
{
    // A click beside the fields ends the typing, as on any desktop dialog: with no field
    // focused, the keys (escape among them) go to the dialog itself.
    giveAwayKeyboardFocus();
}

void PresetSavingComponent::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        storeAndClose();
    else if (button == &cancelButton)
        closeDialog();
}

void PresetSavingComponent::storeAndClose()
{
    const auto name = nameEditor.getText();
    const auto category = categoryBox.getText();

    // The boxes below are asynchronous: plug-ins run without nested modal loops. The panel
    // stays as it is underneath, so nothing typed is lost.
    if (name.isEmpty() || category.isEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, {},
                                                "Please enter a preset name and choose a category.");
        return;
    }

    if (! store.savePresetAs (name, category, processor))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, {},
                                                "The preset could not be saved.");
        return;
    }

    closeDialog();
}

void PresetSavingComponent::closeDialog()
{
    // The dialog deletes this panel once its modal state has ended, not during this call.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}
