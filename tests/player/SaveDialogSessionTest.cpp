// The save dialog at the keyboard: where the typing goes when it opens, and escape wherever
// the keyboard is; and its title bar's close button under the pointer.

#include "PlayerSessionFixture.h"

using namespace PlayerSessionTestSupport;

TEST_F (PlayerSessionTest, TheSaveDialogTakesTypingAtOnce)
{
    ASSERT_TRUE (openSaveDialog());

    // No click first: the name field has the keyboard.
    session.type ("Quick Tone");
    ASSERT_TRUE (confirmSaveWithNewCategory ("Mine"));

    const auto saved = session.presetRows ("id = 5");
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0][1], "Quick Tone");
    EXPECT_EQ (saved[0][3], "Mine");
}

TEST_F (PlayerSessionTest, EscapeClosesTheSaveDialogWhereverTheKeyboardIs)
{
    struct Case
    {
        const char* where;
        std::function<void()> prepare;
    };

    const Case cases[] = {
        { "nothing clicked", [] {} },
        { "a name typed", [this] { session.clickOnScreen (inPanel (nameField)); session.type ("Never"); } },
        { "the category being typed", [this] { session.clickOnScreen (inPanel (categoryText)); session.type ("Nowhere"); } },
        { "the background clicked after typing", [this] {
             session.clickOnScreen (inPanel (nameField));
             session.type ("Never");
             session.clickOnScreen (inPanel (panelBackground));
         } },
        { "the category list closed with escape", [this] {
             session.clickOnScreen (inPanel (categoryArrow));
             ASSERT_TRUE (session.waitUntil ([this] { return session.menus().size() == 1; }));

             // The first escape closes only the list.
             session.pressKey ("Escape");
             ASSERT_TRUE (session.waitUntil ([this] { return session.menus().empty(); }));
             EXPECT_TRUE (saveDialog().has_value());
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        ASSERT_TRUE (openSaveDialog());
        c.prepare();
        session.pressKey ("Escape");

        const auto closed = waitForSaveDialogToClose();
        EXPECT_TRUE (closed);

        if (! closed)
        {
            // Out of the way for the next case, as the player would do it.
            session.clickOnScreen (inPanel (panelCancel));
            ASSERT_TRUE (waitForSaveDialogToClose());
        }

        expectFactoryPresetsOnly();
    }
}

TEST_F (PlayerSessionTest, TheTitleBarsCloseButtonClosesTheSaveDialogAndStoresNothing)
{
    ASSERT_TRUE (openSaveDialog());
    session.type ("Never");
    session.clickOnScreen (dialogCloseButton());

    EXPECT_TRUE (waitForSaveDialogToClose());
    expectFactoryPresetsOnly();
}
