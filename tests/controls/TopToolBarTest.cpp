// The preset tool bar as a user drives it: the name shown, browsing, the category menu, SAVE with
// its confirmation, SAVE AS through the dialog, and DELETE, against a store in a folder of its own.

#include "ToolBarFixture.h"

#include <functional>
#include <thread>

using namespace ToolBarTestSupport;
using TopToolBarTest = ToolBarFixture;

TEST_F (TopToolBarTest, ControlsSitInOneRowWithTheButtonsJoined)
{
    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
        int connectedEdges;
    };
    const Case cases[] = {
        { ID_DROPDOWN_PRESET, { 52, 9, 150, 26 }, 0 },
        { ID_BTN_PRESET_PREVIOUS, { 207, 9, 16, 13 }, juce::Button::ConnectedOnBottom },
        { ID_BTN_PRESET_NEXT, { 207, 22, 16, 13 }, juce::Button::ConnectedOnTop },
        { ID_BTN_PRESET_SAVE, { 228, 10, 55, 24 }, juce::Button::ConnectedOnRight },
        { ID_BTN_PRESET_SAVE_AS, { 283, 10, 55, 24 }, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
        { ID_BTN_PRESET_DELETE, { 338, 10, 55, 24 }, juce::Button::ConnectedOnLeft },
    };

    for (const auto& c : cases)
    {
        auto& button = control (c.id);
        EXPECT_EQ (button.getBounds(), c.bounds) << c.id;
        EXPECT_EQ (button.getConnectedEdgeFlags(), c.connectedEdges) << c.id;
        EXPECT_TRUE (button.isEnabled() && button.isVisible()) << c.id;
    }

    EXPECT_EQ (control (ID_BTN_PRESET_SAVE).getButtonText(), "SAVE");
    EXPECT_EQ (control (ID_BTN_PRESET_SAVE_AS).getButtonText(), "SAVE AS");
    EXPECT_EQ (control (ID_BTN_PRESET_DELETE).getButtonText(), "DELETE");
}

// A fresh processor has no current preset, so the tool bar shows Default.
TEST_F (TopToolBarTest, ShowsTheCurrentPresetsNameAndMarksItOnceEdited)
{
    EXPECT_EQ (shownName(), "Default");

    // With no preset current there is nothing to mark.
    setValue (processor, ParameterIds::threshold, 0.3f);
    deliverNotices();
    EXPECT_EQ (shownName(), "Default");

    // Id 3 is the factory preset whose stored content is bassContent; loading it clears any
    // earlier edited state.
    load (3);
    EXPECT_EQ (shownName(), "Electric Bass NR");

    // Editing after a load sets the edited flag, and the " *" mark appears only once the
    // processor's notice has been delivered.
    setValue (processor, ParameterIds::threshold, 0.4f);
    deliverNotices();
    EXPECT_EQ (shownName(), "Electric Bass NR *");

    // A preset that is no longer stored reads as the default, mark and all.
    struct Case
    {
        int id;
        bool edited;
        const char* shown;
    };
    // Id 2 exists, so its name shows with or without the mark. Id 99 names no row, so Default
    // shows, still marked when edited. Id 0 means nothing is current, so no mark shows even though
    // the edited flag is true.
    const Case cases[] = {
        { 2, true, "HiGain Amp NR *" },
        { 2, false, "HiGain Amp NR" },
        { 99, false, "Default" },
        { 99, true, "Default *" },
        { 0, true, "Default" },
    };

    for (const auto& c : cases)
    {
        // This goes through the processor's own get/set state, as a host restore does, so only the
        // processor's notice can change the display.
        restorePresetState (processor, c.id, c.edited);
        deliverNotices();
        EXPECT_EQ (shownName(), c.shown) << c.id << " " << c.edited;
    }
}

TEST_F (TopToolBarTest, ChangesMadeOnAHostThreadReachTheShownName)
{
    // A host automates and restores from threads of its own; the processor only raises a flag
    // there, which the editor polls.
    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* shown;
    };
    // Both changes start from preset 3 unedited. Automation marks it edited, while the restore
    // switches to preset 2 unedited.
    const Case cases[] = {
        { "automation", [this] { setValue (processor, ParameterIds::threshold, 0.4f); }, "Electric Bass NR *" },
        { "state restore", [this] { restorePresetState (processor, 2, false); }, "HiGain Amp NR" },
    };

    for (const auto& c : cases)
    {
        // Reloading each round keeps the second case from starting with the first case's edited
        // mark.
        load (3);
        ASSERT_EQ (shownName(), "Electric Bass NR") << c.what;

        // Joining first ensures the change is complete before polling. The name can still change
        // only when the message loop runs and the editor polls the flag.
        std::thread host (c.change);
        host.join();

        // On failure the message shows which name was actually displayed.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return shownName() == c.shown; })) << c.what << ": " << shownName();
    }
}

TEST_F (TopToolBarTest, PreviousAndNextBrowseWithoutWrappingAround)
{
    struct Case
    {
        int startId;
        const char* button;
        int expectedId;
    };
    // The cases probe both ends. From none (0), NEXT goes to preset 1 and PREVIOUS stays at 0.
    // From 1, PREVIOUS stays. From 4, NEXT stays. An id naming no row (99) browses like none for
    // NEXT, and PREVIOUS leaves it at 99.
    const Case cases[] = {
        { 0, ID_BTN_PRESET_NEXT, 1 },
        { 0, ID_BTN_PRESET_PREVIOUS, 0 },
        { 1, ID_BTN_PRESET_PREVIOUS, 1 },
        { 2, ID_BTN_PRESET_NEXT, 3 },
        { 3, ID_BTN_PRESET_PREVIOUS, 2 },
        { 4, ID_BTN_PRESET_NEXT, 4 },
        { 99, ID_BTN_PRESET_NEXT, 1 },
        { 99, ID_BTN_PRESET_PREVIOUS, 99 },
    };

    for (const auto& c : cases)
    {
        // Starting edited lets the edited flag tell a load, which clears it, from staying put,
        // which keeps it true.
        restorePresetState (processor, c.startId, true);
        click (c.button);
        EXPECT_EQ (store->getCurrentPresetId (processor), c.expectedId) << c.startId << " " << c.button;

        // A load leaves the preset unedited; staying put leaves the state alone.
        EXPECT_EQ (store->isPresetEdited (processor), c.expectedId == c.startId) << c.startId << " " << c.button;
    }

    load (2);
    // Browsing on from 2 lands on 3, whose content sets threshold to the value stored in
    // bassContent.
    click (ID_BTN_PRESET_NEXT);
    EXPECT_EQ (shownName(), "Electric Bass NR");
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::threshold), 0.176f);
}

TEST_F (TopToolBarTest, TheMenuListsEveryCategoryAndLoadsTheChosenPreset)
{
    // The same name in two categories: each entry must load its own content.
    setValue (processor, ParameterIds::threshold, 0.25f);
    // The two saves receive ids 5 and 6 in save order, as the expected listing below shows.
    ASSERT_TRUE (store->savePresetAs ("Twin", "Mine", processor));
    setValue (processor, ParameterIds::threshold, 0.75f);
    setValue (processor, ParameterIds::isOn, 0.0f);
    ASSERT_TRUE (store->savePresetAs ("Twin", "NR", processor));

    // The menu is driven through the tool bar's listener interface, so no popup is opened.
    auto& menuListener = static_cast<DropdownButton::Listener&> (*toolBar);
    menuListener.dropdownMenuAboutToShow (dropdown());

    std::vector<std::pair<std::string, std::vector<PresetInfo>>> listed;

    // Each top-level item must be a category submenu. Its entries are collected as id and name in
    // menu order, so both order and content are compared.
    for (juce::PopupMenu::MenuItemIterator top (dropdown().getMenu()); top.next();)
    {
        const auto& item = top.getItem();
        ASSERT_NE (item.subMenu, nullptr) << item.text;
        std::vector<PresetInfo> presets;

        for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
        {
            // Every entry is expected to be enabled and unticked.
            EXPECT_TRUE (sub.getItem().isEnabled && ! sub.getItem().isTicked);
            presets.push_back ({ sub.getItem().itemID, sub.getItem().text });
        }

        listed.push_back ({ item.text.toStdString(), presets });
    }

    // NR holds factory presets 1 to 4 plus the later Twin (6). Mine holds only the first Twin (5),
    // so the shared name must map to two different ids.
    const decltype (listed) expected {
        // clang-format off
        { "NR", { { 1, "Crunch Amp NR" }, { 2, "HiGain Amp NR" }, { 3, "Electric Bass NR" },
                  { 4, "Acoustic Guitar NR" }, { 6, "Twin" } } },
        // clang-format on
        { "Mine", { { 5, "Twin" } } },
    };
    EXPECT_EQ (listed, expected);

    struct Case
    {
        int id;
        float threshold;
        float isOn;
    };
    // Before each choice, threshold is moved to 0.5, so a choice that loaded no content would
    // leave 0.5 instead of the stored value.
    const Case cases[] = { { 5, 0.25f, 1.0f }, { 6, 0.75f, 0.0f }, { 3, 0.176f, 1.0f } };

    for (const auto& c : cases)
    {
        setValue (processor, ParameterIds::threshold, 0.5f);
        menuListener.dropdownItemChosen (dropdown(), c.id);
        deliverNotices();
        EXPECT_EQ (store->getCurrentPresetId (processor), c.id);
        EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::threshold), c.threshold) << c.id;
        EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::isOn), c.isOn) << c.id;
        EXPECT_EQ (shownName(), store->getPresetInfo (c.id).name);
    }

    // Opening again rebuilds the menu instead of adding to it.
    menuListener.dropdownMenuAboutToShow (dropdown());
    // There are two top-level items, one each for NR and Mine; an accumulating menu would show
    // four.
    EXPECT_EQ (dropdown().getMenu().getNumItems(), 2);
}

TEST_F (TopToolBarTest, SaveOverwritesTheCurrentPresetOnlyAfterConfirmation)
{
    struct Case
    {
        const char* answer;
        bool written;
    };
    // Cancel and escape must both leave the row untouched; only OK writes.
    const Case cases[] = { { "Cancel", false }, { "escape", false }, { "OK", true } };

    for (const auto& c : cases)
    {
        load (3);
        setValue (processor, ParameterIds::threshold, 0.5f);
        deliverNotices();

        click (ID_BTN_PRESET_SAVE);
        answerAlert ("Are you sure to overwrite this preset?", c.answer);

        const auto row = rows ("id = 3");
        ASSERT_EQ (row.size(), 1u);
        // After OK, threshold is stored as 0.5 and is_on keeps its stored value of 1.
        const std::string expectedContent = c.written
            ? R"(<Hushline><PARAM id="threshold" value="0.50000000000000000000"/><PARAM id="is_on" value="1.00000000000000000000"/></Hushline>)"
            : bassContent;
        EXPECT_EQ (row[0][2], expectedContent) << c.answer;

        // Saving changes no preset state: the mark stays until the next load.
        EXPECT_EQ (shownName(), "Electric Bass NR *") << c.answer;
        // Overwriting keeps the store at four rows; no row is added.
        EXPECT_EQ (rows().size(), 4u);

        // Put the factory content back for the next answer.
        ASSERT_TRUE (store->updatePresetContent (3, bassContent));
    }
}

TEST_F (TopToolBarTest, SavingOverAPresetThatIsGoneSaysItFailed)
{
    // Id 99 is set but names no row. The confirmation still appears, and after OK a second alert
    // reports failure, with no row added.
    restorePresetState (processor, 99, true);
    click (ID_BTN_PRESET_SAVE);

    auto* confirmation = ModalWindows::topmost<juce::AlertWindow>();
    ASSERT_NE (confirmation, nullptr);
    EXPECT_TRUE (confirmation->getDescription().endsWith ("Are you sure to overwrite this preset?"));
    ModalWindows::click (*ModalWindows::findButton (*confirmation, "OK"));

    auto* failure = ModalWindows::topmost<juce::AlertWindow>();
    ASSERT_NE (failure, nullptr);
    EXPECT_TRUE (failure->getDescription().endsWith ("The preset could not be saved."));
    EXPECT_EQ (rows().size(), 4u);
}

TEST_F (TopToolBarTest, DeleteRemovesTheCurrentPresetAfterConfirmationAndLeavesNoneCurrent)
{
    // The edit after loading puts the mark on the name, which must survive the cancelled delete.
    load (3);
    setValue (processor, ParameterIds::threshold, 0.3f);
    deliverNotices();

    click (ID_BTN_PRESET_DELETE);
    answerAlert ("Are you sure to delete this preset?", "Cancel");
    EXPECT_EQ (rows ("id = 3").size(), 1u);
    EXPECT_EQ (shownName(), "Electric Bass NR *");

    click (ID_BTN_PRESET_DELETE);
    answerAlert ("Are you sure to delete this preset?", "OK");
    EXPECT_TRUE (rows ("id = 3").empty());
    EXPECT_EQ (rows().size(), 3u);
    // Deleting resets the current id to 0. The name therefore shows plain Default, even though the
    // state had been edited.
    EXPECT_EQ (store->getCurrentPresetId (processor), 0);
    EXPECT_EQ (shownName(), "Default");
    // The sound stays as it was.
    EXPECT_FLOAT_EQ (valueOf (processor, ParameterIds::threshold), 0.3f);

    // Nothing stored is current now, whether no id is set or the id names no row: no question.
    for (const int id : { 0, 3 })
    {
        // Id 0 is none, and id 3 was just deleted and now names no row. Either way DELETE asks
        // nothing and removes nothing.
        restorePresetState (processor, id, false);
        click (ID_BTN_PRESET_DELETE);
        EXPECT_EQ (ModalWindows::numOpen(), 0) << id;
        EXPECT_EQ (rows().size(), 3u) << id;
    }
}

TEST_F (TopToolBarTest, AnswersArrivingAfterTheToolBarClosedTouchNothing)
{
    // Each round leaves an alert open, closes the editor, then answers OK. Preset 3 must keep its
    // stored content and stay current.
    for (const char* id : { ID_BTN_PRESET_SAVE, ID_BTN_PRESET_DELETE })
    {
        load (3);
        setValue (processor, ParameterIds::threshold, 0.5f);
        click (id);
        auto* alert = ModalWindows::topmost<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr) << id;

        closeEditor();
        ModalWindows::click (*ModalWindows::findButton (*alert, "OK"));

        EXPECT_EQ (rows ("id = 3")[0][2], bassContent) << id;
        EXPECT_EQ (store->getCurrentPresetId (processor), 3) << id;
        // This reinstalls the look and feel and opens a fresh editor on the same processor and
        // store for the next round.
        SetUp();
    }

    // The save dialog closes with the tool bar: its panel refers to the processor.
    click (ID_BTN_PRESET_SAVE_AS);
    // The SAVE AS dialog must be open before the editor closes, so the following zero count shows
    // that closing the editor took the dialog with it.
    ASSERT_NE (ModalWindows::topmost<juce::DialogWindow>(), nullptr);
    closeEditor();
    drainMessageQueue();
    EXPECT_EQ (ModalWindows::numOpen(), 0);
    SetUp();
}
