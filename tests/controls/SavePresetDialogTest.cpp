// The "Save Preset" dialog as a user drives it from the tool bar: typing a name, choosing or typing
// a category, OK, Cancel, escape and the close button, and the messages for what cannot be stored.

#include "ToolBarFixture.h"
#include "controls/presetbar/PresetSavingComponent.h"

using namespace ToolBarTestSupport;

namespace
{
    class SavePresetDialogTest : public ToolBarFixture
    {
    protected:
        /** Opens the dialog with the given tool-bar button and finds its parts. */
        void open (const char* buttonId = ID_BTN_PRESET_SAVE_AS)
        {
            click (buttonId);
            dialog = ModalWindows::topmost<juce::DialogWindow>();
            ASSERT_NE (dialog, nullptr);

            // A user can only answer a dialog once it is on the screen; under a busy display
            // server that takes a moment, and a window closed before it shows stays modal.
            ASSERT_TRUE (runMessageLoopUntil ([this] { return dialog->isShowing(); }));
            panel = dynamic_cast<PresetSavingComponent*> (dialog->getContentComponent());
            ASSERT_NE (panel, nullptr);
            nameEditor = ModalWindows::findChild<juce::TextEditor> (*panel);
            categoryBox = ModalWindows::findChild<juce::ComboBox> (*panel);
            ASSERT_NE (nameEditor, nullptr);
            ASSERT_NE (categoryBox, nullptr);
        }

        void type (const juce::String& text)
        {
            for (auto character : text)
                nameEditor->keyPressed (juce::KeyPress (static_cast<int> (character), {}, character));
        }

        /** Clicks into the category box's text, types and presses Return. */
        void typeCategory (const juce::String& text)
        {
            auto* label = ModalWindows::findChild<juce::Label> (*categoryBox);
            ASSERT_NE (label, nullptr);
            label->showEditor();
            auto* textEditor = label->getCurrentTextEditor();
            ASSERT_NE (textEditor, nullptr);
            textEditor->insertTextAtCaret (text);
            textEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            drainMessageQueue();
        }

        void pressOk() { ModalWindows::click (*ModalWindows::findButton (*panel, "OK")); }

        bool dialogIsOpen()
        {
            auto& modal = *juce::ModalComponentManager::getInstance();

            for (int i = 0; i < modal.getNumModalComponents(); ++i)
                if (dynamic_cast<juce::DialogWindow*> (modal.getModalComponent (i)) != nullptr)
                    return true;

            return false;
        }

        juce::DialogWindow* dialog = nullptr;
        PresetSavingComponent* panel = nullptr;
        juce::TextEditor* nameEditor = nullptr;
        juce::ComboBox* categoryBox = nullptr;
    };

    juce::StringArray itemsOf (juce::ComboBox& box)
    {
        juce::StringArray items;

        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));

        return items;
    }
}

TEST_F (SavePresetDialogTest, SaveAsStoresANewPresetAndLeavesTheCurrentOneCurrent)
{
    load (3);
    setValue (processor, ParameterIds::threshold, 0.3f);
    deliverNotices();

    open();
    EXPECT_EQ (dialog->getName(), "Save Preset");
    EXPECT_EQ (panel->getBounds().getWidth(), 330);
    EXPECT_EQ (panel->getBounds().getHeight(), 203);
    EXPECT_EQ (itemsOf (*categoryBox), juce::StringArray ("NR"));
    EXPECT_EQ (categoryBox->getText(), "");

    // Caught before it closes: the picture of the dialog as a user meets it.
    type ("Bright Lead");
    categoryBox->setSelectedId (1);
    auto picture = dialog->createComponentSnapshot (dialog->getLocalBounds());
    EXPECT_TRUE (ModalWindows::savePng (picture, juce::File (STILLWAVE_SCREENSHOT_DIR).getChildFile ("save-preset-dialog.png")));

    pressOk();
    EXPECT_FALSE (dialogIsOpen());

    const auto added = rows ("id = 5");
    ASSERT_EQ (added.size(), 1u);
    EXPECT_EQ (added[0][1], "Bright Lead");
    EXPECT_EQ (added[0][2], R"(<Hushline><PARAM id="threshold" value="0.30000001192092895508"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)");
    EXPECT_EQ (added[0][3], "NR");

    // The new preset does not become current.
    deliverNotices();
    EXPECT_EQ (store->getCurrentPresetId (processor), 3);
    EXPECT_EQ (shownName(), "Electric Bass NR *");

    // SAVE with nothing current asks for a name the same way; a category typed by hand is
    // created with the preset; Return in the name means OK.
    restorePresetState (processor, 0, false);
    open (ID_BTN_PRESET_SAVE);
    type ("Warm");
    typeCategory ("Clean");
    nameEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    drainMessageQueue();
    EXPECT_FALSE (dialogIsOpen());
    EXPECT_EQ (rows ("id = 6")[0][1], "Warm");
    EXPECT_EQ (rows ("id = 6")[0][3], "Clean");

    // Both the next dialog and the menu list the new category.
    open();
    EXPECT_EQ (itemsOf (*categoryBox), juce::StringArray ("NR", "Clean"));
    ModalWindows::closeAll();
    static_cast<DropdownButton::Listener&> (*toolBar).dropdownMenuAboutToShow (dropdown());
    EXPECT_EQ (dropdown().getMenu().getNumItems(), 2);
}

TEST_F (SavePresetDialogTest, TheNameKeepsOnlyLettersDigitsSpacesHyphensAndUnderscores)
{
    const juce::String accented = juce::CharPointer_UTF8 ("Caf\xc3\xa9");
    const auto longName = juce::String::repeatedString ("a", 140);

    struct Case
    {
        juce::String input;
        bool pasted;
        juce::String kept;
    };
    const Case cases[] = {
        { "Crunch #2 'Tight' Lead_-x", false, "Crunch 2 Tight Lead_-x" },
        { "Crunch #2 'Tight' Lead_-x", true, "Crunch 2 Tight Lead_-x" },
        { accented + " \"Blues\"", false, "Caf Blues" },
        { longName, false, longName.substring (0, 128) },
        { longName, true, longName.substring (0, 128) },
        { "   ", false, "   " },
    };

    for (const auto& c : cases)
    {
        open();

        if (c.pasted)
            nameEditor->insertTextAtCaret (c.input);
        else
            type (c.input);

        EXPECT_EQ (nameEditor->getText(), c.kept) << c.input;

        categoryBox->setSelectedId (1);
        pressOk();
        EXPECT_FALSE (dialogIsOpen()) << c.input;

        const auto stored = rows ("1 ORDER BY id DESC LIMIT 1");
        ASSERT_EQ (stored.size(), 1u);
        EXPECT_EQ (juce::String (stored[0][1]), c.kept) << c.input;
    }
}

TEST_F (SavePresetDialogTest, AMissingNameOrCategoryIsExplainedAndNothingTypedIsLost)
{
    struct Case
    {
        const char* name;
        int categoryId;
    };
    const Case cases[] = { { "", 1 }, { "Lead", 0 }, { "", 0 } };

    for (const auto& c : cases)
    {
        open();
        type (c.name);
        categoryBox->setSelectedId (c.categoryId);
        pressOk();

        auto* message = ModalWindows::topmost<juce::AlertWindow>();
        ASSERT_NE (message, nullptr) << c.name;
        EXPECT_EQ (message->getAlertType(), juce::MessageBoxIconType::InfoIcon);
        EXPECT_TRUE (message->getDescription().endsWith ("Please enter a preset name and choose a category."));

        ModalWindows::click (*ModalWindows::findButton (*message, "OK"));
        ASSERT_TRUE (dialogIsOpen()) << c.name;
        EXPECT_EQ (nameEditor->getText(), c.name);
        EXPECT_EQ (categoryBox->getSelectedId(), c.categoryId);
        EXPECT_EQ (rows().size(), 4u);
        ModalWindows::closeAll();
    }
}

TEST_F (SavePresetDialogTest, CancelEscapeAndTheCloseButtonStoreNothing)
{
    using Close = std::function<void()>;
    const std::pair<const char*, Close> cases[] = {
        { "Cancel", [this] { ModalWindows::click (*ModalWindows::findButton (*panel, "Cancel")); } },
        { "escape", [this] { ModalWindows::pressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "close button", [this] { ModalWindows::click (*dialog->getCloseButton()); } },
    };

    for (const auto& [how, close] : cases)
    {
        open();
        type ("Never");
        categoryBox->setSelectedId (1);
        close();

        // The window closes itself through the message loop, however it was asked to.
        EXPECT_TRUE (runMessageLoopUntil ([this] { return ! dialogIsOpen(); })) << how;
        EXPECT_EQ (ModalWindows::numOpen(), 0) << how;
        EXPECT_EQ (rows().size(), 4u) << how;
    }
}

TEST_F (SavePresetDialogTest, AStoreThatCannotWriteSaysSoAndKeepsTheDialogOpen)
{
    // A folder whose database name is taken by a directory: the store cannot open its file.
    TemporaryFolder brokenFolder;
    brokenFolder.databaseFile().createDirectory();
    PresetsManager brokenStore (brokenFolder.get());
    closeEditor();
    openEditor (brokenStore);

    open();
    type ("Lost");
    typeCategory ("Mine");
    pressOk();

    auto* message = ModalWindows::topmost<juce::AlertWindow>();
    ASSERT_NE (message, nullptr);
    EXPECT_TRUE (message->getDescription().endsWith ("The preset could not be saved."));
    ModalWindows::click (*ModalWindows::findButton (*message, "OK"));

    ASSERT_TRUE (dialogIsOpen());
    EXPECT_EQ (nameEditor->getText(), "Lost");

    ModalWindows::closeAll();
    closeEditor();
}
