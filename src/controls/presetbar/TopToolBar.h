#pragma once

#include "controls/widgets/DropdownButton.h"
#include "controls/presetbar/PresetBrowser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class PresetsManager;

/** The strip across the top of the window through which presets are browsed, loaded, stored and
    deleted: the current preset's name (a menu of every preset, by category), previous and next,
    and SAVE, SAVE AS and DELETE.

    It keeps no preset state: the current preset and its edited flag live in the processor's
    state and change only through the store's operations, which hand the processor a new state.
    The processor then tells its editor, and the editor calls refreshPresetDisplay; the tool bar
    never refreshes itself after its own actions. What it shows, and how it browses and deletes,
    is decided by a PresetBrowser.

    Menus, confirmations and the save dialog are asynchronous (hosts run plug-ins without nested
    modal loops); whatever outlives the tool bar reaches it only through weak references.
    Message thread only.
*/
class TopToolBar : public juce::Component,
                   public juce::Button::Listener,
                   public DropdownButton::Listener
{
public:
    /** Shows nothing until the first refreshPresetDisplay, which its owner calls at once. */
    TopToolBar (juce::AudioProcessor& processor, PresetsManager& store);
    ~TopToolBar() override;

    /** Shows the current preset's name, "Default" when no stored preset is current, with " *"
        once a stored preset has been edited. */
    void refreshPresetDisplay();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void dropdownItemChosen (DropdownButton& button, int itemId) override;
    void dropdownMenuAboutToShow (DropdownButton& button) override;

    void setUpTextButton (juce::TextButton& button);
    static std::unique_ptr<juce::DrawableButton> createArrowButton (bool pointsUp);

    void confirmOverwrite();
    void confirmDelete();
    void showSavePanel();
    static void onOverwriteConfirmed (int result, TopToolBar* toolBar);
    static void onDeleteConfirmed (int result, TopToolBar* toolBar, int presetId);
    static void tellSaveFailed();

    // Message thread only, like the whole tool bar.
    DropdownButton presetDropdown;
    juce::TextButton saveButton { "SAVE" };
    juce::TextButton saveAsButton { "SAVE AS" };
    juce::TextButton deleteButton { "DELETE" };
    std::unique_ptr<juce::DrawableButton> previousButton;
    std::unique_ptr<juce::DrawableButton> nextButton;
    juce::AudioProcessor& processor;
    PresetsManager& store;
    PresetBrowser browser;

    // The open save dialog, closed with the tool bar: its panel refers to the processor.
    juce::Component::SafePointer<juce::DialogWindow> saveDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopToolBar)
};
