/*
 * Builds the preset strip and turns its clicks into store operations. Button clicks are routed by
 * component ID in buttonClicked, and the dropdown is filled and answered through the
 * DropdownButton listener calls. Browsing and deleting go through the PresetBrowser, while saving
 * goes to the store directly or through the save dialog. Confirmations run asynchronously, and
 * their static callbacks get the tool bar as a pointer that is null once it has been deleted. The
 * displayed name changes only when the owner calls refreshPresetDisplay; the handlers here never
 * update it themselves.
 */
#include "controls/presetbar/TopToolBar.h"

#include "controls/presetbar/ComponentIds.h"
#include "controls/widgets/Palette.h"
#include "controls/presetbar/PresetSavingComponent.h"
#include "presets/PresetsManager.h"

namespace
{
    constexpr const char* saveFailedMessage = "The preset could not be saved.";
    constexpr const char* deleteFailedMessage = "The preset could not be deleted.";

    // Fills the given outline with one flat colour, giving one of the four states of an arrow
    // button.
    std::unique_ptr<juce::Drawable> createTriangle (const juce::Path& shape, juce::uint32 colour)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (shape);
        drawable->setFill (juce::Colour (colour));
        return drawable;
    }
}

TopToolBar::TopToolBar (juce::AudioProcessor& p, PresetsManager& presetStore)
    : processor (p),
      store (presetStore),
      browser (presetStore, p)
{
    // Asserts that the tool bar is being built on the message thread, as every member here
    // assumes.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    saveButton.setComponentID (ID_BTN_PRESET_SAVE);
    saveAsButton.setComponentID (ID_BTN_PRESET_SAVE_AS);
    deleteButton.setComponentID (ID_BTN_PRESET_DELETE);

    // The three text buttons get the same listener, colours and visibility; only their IDs differ.
    for (auto* button : { &saveButton, &saveAsButton, &deleteButton })
        setUpTextButton (*button);

    // The cast is required because this class is both kinds of listener, so a plain this would
    // match both addListener overloads.
    presetDropdown.addListener (static_cast<DropdownButton::Listener*> (this));
    presetDropdown.setComponentID (ID_DROPDOWN_PRESET);
    addAndMakeVisible (presetDropdown);

    // The up arrow is previous and sits on top; the down arrow is next and sits below it.
    previousButton = createArrowButton (true);
    nextButton = createArrowButton (false);
    previousButton->setComponentID (ID_BTN_PRESET_PREVIOUS);
    nextButton->setComponentID (ID_BTN_PRESET_NEXT);
    previousButton->addListener (this);
    nextButton->addListener (this);
    addAndMakeVisible (*nextButton);
    addAndMakeVisible (*previousButton);
}

TopToolBar::~TopToolBar()
{
    // Deleting a modal dialog ends its modal state; nothing it runs afterwards can reach the
    // processor through a panel that is gone.
    delete saveDialog.getComponent();

    // The arrow buttons are released explicitly at the end of the destructor.
    nextButton.reset();
    previousButton.reset();
}

void TopToolBar::setUpTextButton (juce::TextButton& button)
{
    button.addListener (this);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (Palette::toolBarButton));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::toolBarButtonText));
    addAndMakeVisible (button);
}

std::unique_ptr<juce::DrawableButton> TopToolBar::createArrowButton (bool pointsUp)
{
    // With ImageOnButtonBackground the triangle is drawn over the usual button body, which is
    // coloured at the end of this method.
    auto button = std::make_unique<juce::DrawableButton> (juce::String(), juce::DrawableButton::ImageOnButtonBackground);

    juce::Path triangle;

    if (pointsUp)
        triangle.addTriangle (0.67f, 10.4f, 11.33f, 10.4f, 6.0f, 2.6f);
    else
        triangle.addTriangle (0.67f, 2.6f, 11.33f, 2.6f, 6.0f, 10.4f);

    // The pair reads as one split button: the look and feel squares the joined corners.
    button->setConnectedEdges (pointsUp ? juce::Button::ConnectedOnBottom : juce::Button::ConnectedOnTop);

    // Normal and hover use the same colour, so only pressing or disabling changes the arrow.
    // setImages keeps its own copies, so these locals can be destroyed when the method returns.
    const auto normal = createTriangle (triangle, Palette::arrow);
    const auto over = createTriangle (triangle, Palette::arrow);
    const auto down = createTriangle (triangle, Palette::arrowPressed);
    const auto disabled = createTriangle (triangle, Palette::arrowDisabled);
    button->setImages (normal.get(), over.get(), down.get(), disabled.get(),
                       normal.get(), over.get(), down.get(), disabled.get());

    button->setColour (juce::TextButton::buttonColourId, juce::Colour (Palette::toolBarButton));
    return button;
}

//==============================================================================
void TopToolBar::refreshPresetDisplay()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    presetDropdown.setName (browser.getShownName());
    presetDropdown.repaint();
}

void TopToolBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (Palette::panel));
}

void TopToolBar::resized()
{
    const auto h = getHeight();

    // Example with h = 40: the dropdown is 150 by 22 at y 9, and each arrow is 14 by 11, so
    // together they span its 22 pixels. An odd dropdown height leaves the pair one pixel short.
    presetDropdown.setBounds (52, 9, 150, h - 18);

    const auto arrowHeight = presetDropdown.getHeight() / 2;
    previousButton->setBounds (presetDropdown.getRight() + 5, 9, arrowHeight + 3, arrowHeight);
    nextButton->setBounds (previousButton->getX(), previousButton->getBottom(),
                           previousButton->getWidth(), previousButton->getHeight());

    // The three buttons touch edge to edge and are one pixel lower and shorter at each end than
    // the dropdown.
    saveButton.setBounds (previousButton->getRight() + 5, 10, 55, h - 20);
    saveAsButton.setBounds (saveButton.getRight(), 10, 55, h - 20);
    deleteButton.setBounds (saveAsButton.getRight(), 10, 55, h - 20);

    // The joined edges make SAVE, SAVE AS and DELETE draw as one segmented strip.
    saveButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    saveAsButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    deleteButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
}

//==============================================================================
void TopToolBar::buttonClicked (juce::Button* button)
{
    // The handlers dispatch on the ID rather than the pointer, because the arrow buttons are heap
    // objects and the text buttons are members.
    const auto id = button->getComponentID();

    if (id == ID_BTN_PRESET_SAVE)
    {
        // Nothing to overwrite: saving means choosing a name.
        if (store.getCurrentPresetId (processor) == 0)
            showSavePanel();
        else
            confirmOverwrite();
    }
    else if (id == ID_BTN_PRESET_SAVE_AS)
    {
        showSavePanel();
    }
    else if (id == ID_BTN_PRESET_PREVIOUS || id == ID_BTN_PRESET_NEXT)
    {
        // The return value is ignored: at either end nothing loads, and the display changes only
        // through the editor's refresh.
        browser.browse (id == ID_BTN_PRESET_NEXT);
    }
    else if (id == ID_BTN_PRESET_DELETE)
    {
        confirmDelete();
    }
}

void TopToolBar::confirmOverwrite()
{
    // The box may outlive the tool bar (the editor can close while it is open).
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Warning",
                                        "Are you sure to overwrite this preset?", {}, {}, nullptr,
                                        juce::ModalCallbackFunction::forComponent (onOverwriteConfirmed, this));
}

void TopToolBar::onOverwriteConfirmed (int result, TopToolBar* toolBar)
{
    // result is 1 only for OK. A null toolBar means the tool bar was deleted while the box was
    // open.
    if (result != 1 || toolBar == nullptr)
        return;

    // This writes the processor's present state over the current preset.
    if (! toolBar->store.savePreset (toolBar->processor))
        tellSaveFailed();
}

void TopToolBar::confirmDelete()
{
    // The ID is taken when the user is asked and is handed to the callback, so the deletion
    // applies to the preset that was on display then.
    const auto id = browser.getShownPresetId();

    // "Default" on display, whether no preset is current or the current one is already gone.
    if (id == 0)
        return;

    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Warning",
                                        "Are you sure to delete this preset?", {}, {}, nullptr,
                                        juce::ModalCallbackFunction::forComponent (onDeleteConfirmed, this, id));
}

void TopToolBar::onDeleteConfirmed (int result, TopToolBar* toolBar, int presetId)
{
    if (result != 1 || toolBar == nullptr)
        return;

    // deleteAndClear clears the current preset only if it is still the deleted one.
    if (! toolBar->browser.deleteAndClear (presetId))
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, {}, deleteFailedMessage);
}

void TopToolBar::tellSaveFailed()
{
    // This is static so the static confirmation callbacks can call it without a tool bar.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, {}, saveFailedMessage);
}

//==============================================================================
void TopToolBar::dropdownMenuAboutToShow (DropdownButton& button)
{
    auto& menu = button.getMenu();
    // The menu object persists inside the button between openings, so it is emptied first.
    menu.clear();

    // Any other dropdown receives an empty menu, which DropdownButton settles at once without
    // opening.
    if (button.getComponentID() != ID_DROPDOWN_PRESET)
        return;

    // Rebuilt on every opening, so presets saved since show up. Ids are never 0, the menu's
    // "nothing chosen".
    for (const auto& catalog : store.getCatalogs())
    {
        juce::PopupMenu presets;

        // Each item ID is the preset ID itself, so dropdownItemChosen can load it directly.
        for (const auto& preset : store.getPresetsInCatalog (catalog))
            presets.addItem (preset.id, preset.name);

        menu.addSubMenu (catalog, presets);
    }
}

void TopToolBar::dropdownItemChosen (DropdownButton& button, int itemId)
{
    // A dismissed menu is not reported to this method, so itemId is a preset ID chosen from the
    // menu.
    if (button.getComponentID() == ID_DROPDOWN_PRESET)
        store.loadPreset (processor, itemId);
}

//==============================================================================
void TopToolBar::showSavePanel()
{
    // One dialog at a time: a second click brings the open one forward.
    if (saveDialog != nullptr)
    {
        // Passing true also makes the open dialog the active window.
        saveDialog->toFront (true);
        return;
    }

    // The panel is rebuilt on each opening, so its category list reflects the store as it is now.
    auto panel = std::make_unique<PresetSavingComponent> (processor, store);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Save Preset";
    options.dialogBackgroundColour = juce::Colour (Palette::panel);
    // The dialog takes ownership of the panel and deletes it when it closes.
    options.content.setOwned (panel.release());
    options.componentToCentreAround = getParentComponent();
    // Escape closes the dialog without storing anything.
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;

    // Modal but not blocking: the dialog deletes itself (and the panel) when it closes.
    saveDialog = options.launchAsync();

    // The window can only take the keyboard once the window manager has made it active, long
    // after this call. It then hands the keyboard to its first field, the name, instead of
    // keeping it itself.
    saveDialog->setWantsKeyboardFocus (false);
}
