// The preset menu under a player's hand: the click that closes it, and what it leaves on the
// screen when it closes.

#include "PlayerSessionFixture.h"

using namespace PlayerSessionTestSupport;

namespace
{
    struct DismissingClick
    {
        const char* target;
        juce::Point<int> at;
        bool drags;
    };

    void PrintTo (const DismissingClick& c, std::ostream* out) { *out << c.target; }

    class TheClickThatClosesTheMenu : public PlayerSessionTest,
                                      public ::testing::WithParamInterface<DismissingClick>
    {
    protected:
        void act()
        {
            const auto& c = GetParam();

            if (c.drags)
                session.drag (c.at, c.at - juce::Point<int> (0, 40));
            else
                session.click (c.at);
        }
    };
}

TEST_P (TheClickThatClosesTheMenu, ChangesNothingAndTheNextClickActs)
{
    // A preset is current, so every control has something to act on.
    ASSERT_TRUE (session.choosePreset (electricBassRow));
    ASSERT_TRUE (session.settle());
    const auto before = session.grabEditor (wholeEditor);

    ASSERT_TRUE (session.openPresetMenu());
    act();
    ASSERT_TRUE (session.waitUntil ([this] { return session.menus().empty(); }));

    // Nothing modal came up, nothing moved, nothing was stored.
    EXPECT_TRUE (session.settle());
    EXPECT_TRUE (session.otherWindows().empty());
    const auto same = session.waitUntil ([&] { return samePicture (session.grabEditor (wholeEditor), before); }, 3000);
    EXPECT_TRUE (same);

    if (! same)
        savePictures (before, session.grabEditor (wholeEditor), juce::String ("dismissing-click-") + GetParam().target);

    expectFactoryPresetsOnly();

    // The menu is closed now: the same click acts as it always does.
    act();
    EXPECT_TRUE (session.waitUntil ([&] { return ! session.otherWindows().empty() || ! session.menus().empty()
                                              || ! samePicture (session.grabEditor (wholeEditor), before); }));
}

INSTANTIATE_TEST_SUITE_P (PlayerSession, TheClickThatClosesTheMenu,
                          ::testing::Values (DismissingClick { "footswitch", footswitch, false },
                                             DismissingClick { "knob", knob, true },
                                             DismissingClick { "preset name", presetName, false },
                                             DismissingClick { "previous", previousArrow, false },
                                             DismissingClick { "next", nextArrow, false },
                                             DismissingClick { "SAVE", saveButton, false },
                                             DismissingClick { "SAVE AS", saveAsButton, false },
                                             DismissingClick { "DELETE", deleteButton, false }),
                          [] (const ::testing::TestParamInfo<DismissingClick>& test) {
                              return juce::String (test.param.target).removeCharacters (" ").toStdString();
                          });

//==============================================================================
TEST_F (PlayerSessionTest, AClosedMenuLeavesNoPictureOfItBehind)
{
    ASSERT_TRUE (session.choosePreset (electricBassRow));
    ASSERT_TRUE (session.settle());

    // The tool bar and the pedal's top, where both menus open; loading the same preset again
    // changes nothing there.
    const juce::Rectangle<int> area { 0, 0, 400, 160 };
    const auto before = session.grabEditor (area);

    for (int attempt = 1; attempt <= 10; ++attempt)
    {
        ASSERT_TRUE (session.choosePreset (electricBassRow)) << attempt;

        // The pointer stays where it clicked, over the pedal: nothing new reaches the window to
        // make it paint what was under the menu.
        const auto cleared = session.waitUntil ([&] { return samePicture (session.grabEditor (area), before); }, 2000,
                                                PlayerSession::Hand::still);
        EXPECT_TRUE (cleared) << "attempt " << attempt;

        if (! cleared)
        {
            savePictures (before, session.grabEditor (area), "closed-menu-" + juce::String (attempt));
            break;
        }

        session.moveTo (PlayerSession::restingPlace());
    }
}
