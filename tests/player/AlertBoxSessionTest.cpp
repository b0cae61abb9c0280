// The alert boxes as a player meets them on Linux, at normal and at double display scale: each
// one the plug-in shows is brought up through the tool bar, photographed into the build folder,
// checked to fit the plug-in window, and answered with its own buttons.

#include "PlayerSessionFixture.h"

using namespace PlayerSessionTestSupport;

namespace
{
    // The alert box's layout, in its own pixels: buttons 70 x 24 at the bottom right, 16 from
    // the right edge and 14 from the bottom, OK rightmost and Cancel 8 to its left.
    constexpr int buttonWidth = 70, buttonHeight = 24, rightMargin = 16, bottomMargin = 14, buttonGap = 8;
    constexpr juce::uint32 boxColour = 0xff2e2e31;
    constexpr juce::uint32 buttonColour = 0xff282828;

    class AlertBoxSession : public PlayerSessionTest,
                            public ::testing::WithParamInterface<int>
    {
    protected:
        AlertBoxSession() : PlayerSessionTest (GetParam()) {}

        std::optional<PlayerSession::Window> alertBox() const
        {
            for (const auto& w : session.otherWindows())
                if (w.name != "Save Preset")
                    return w;

            return std::nullopt;
        }

        /** Waits for an alert box, photographs it and checks that it fits the plug-in window. */
        std::optional<PlayerSession::Window> meetAlert (const juce::String& name)
        {
            if (! session.waitUntil ([this] { return alertBox().has_value() && session.hasKeyboardFocus (*alertBox()); }))
            {
                ADD_FAILURE() << "no " << name << " box";
                PlayerSession::savePicture (session.grabScreen (session.editorAreaOnScreen (wholeEditor).expanded (100 * session.getScale())),
                                            "player/no-" + name + "-box.png");
                return std::nullopt;
            }

            const auto s = session.getScale();

            // Painted once its background shows in the corner. The window manager may still move
            // the box after it first appears, so its place is read anew on every look.
            const auto isPainted = [&] {
                const auto now = alertBox();

                if (! now.has_value())
                    return false;

                const auto corner = juce::Rectangle<int> (now->bounds.getX() + 4 * s, now->bounds.getY() + 4 * s, 1, 1);
                return session.grabScreen (corner).getPixelAt (0, 0) == juce::Colour (boxColour);
            };

            EXPECT_TRUE (session.waitUntil (isPainted)) << name;

            const auto box = alertBox().value_or (PlayerSession::Window {});

            const auto scale = juce::String (s) + "x.png";
            PlayerSession::savePicture (session.grabScreen (box.bounds), "alert-" + name + "-screen-" + scale);
            PlayerSession::savePicture (session.grabScreen (box.bounds.getUnion (session.editorAreaOnScreen (wholeEditor))),
                                        "alert-" + name + "-over-window-" + scale);

            EXPECT_LE (box.bounds.getWidth(), wholeEditor.getWidth() * s) << name;
            return box;
        }

        juce::Point<int> button (const PlayerSession::Window& box, int fromRight) const
        {
            const auto s = session.getScale();
            const auto right = box.bounds.getRight() - rightMargin * s - fromRight * (buttonWidth + buttonGap) * s;
            return { right - buttonWidth * s / 2, box.bounds.getBottom() - (bottomMargin + buttonHeight / 2) * s };
        }

        bool answer (const PlayerSession::Window& box, int fromRight)
        {
            const auto s = session.getScale();
            const auto target = button (box, fromRight);
            const auto faceEdge = juce::Rectangle<int> (target.x - (buttonWidth / 2 - 4) * s, target.y, 1, 1);
            const auto lit = [&] { return session.grabScreen (faceEdge).getPixelAt (0, 0) != juce::Colour (buttonColour); };

            if (! session.clickOnceLit (target, lit))
            {
                ADD_FAILURE() << "the button did not light up under the pointer";
                return false;
            }

            return session.waitUntil ([&] { const auto now = alertBox(); return ! now.has_value() || now->id != box.id; });
        }

        std::string contentOf (int id) const
        {
            const auto rows = session.presetRows ("id = " + std::to_string (id));
            return rows.empty() ? std::string() : rows[0][2];
        }
    };
}

TEST_P (AlertBoxSession, EveryAlertBoxFitsThePluginWindowAndAnswersWithItsButtons)
{
    ASSERT_TRUE (session.choosePreset (electricBassRow));
    ASSERT_TRUE (session.settle());
    const auto bassContent = contentOf (3);

    // SAVE over a current preset asks first; Cancel keeps the stored preset.
    session.click (saveButton);
    auto box = meetAlert ("overwrite");
    ASSERT_TRUE (box.has_value());
    EXPECT_EQ (box->name, "Warning");
    ASSERT_TRUE (answer (*box, 1));
    EXPECT_EQ (contentOf (3), bassContent);

    // DELETE asks too; Cancel keeps it.
    session.click (deleteButton);
    box = meetAlert ("delete");
    ASSERT_TRUE (box.has_value());
    ASSERT_TRUE (answer (*box, 1));
    EXPECT_EQ (session.presetRows ("id = 3").size(), 1u);

    // OK in the save dialog with nothing typed explains what is missing; OK there goes back to
    // the dialog.
    session.click (saveAsButton);
    ASSERT_TRUE (session.waitUntil ([this] { return saveDialog().has_value(); }));
    session.clickOnScreen (inPanel (panelOk));
    box = meetAlert ("missing-name");
    ASSERT_TRUE (box.has_value());
    EXPECT_EQ (box->name, "");
    ASSERT_TRUE (answer (*box, 0));
    ASSERT_TRUE (saveDialog().has_value());
    session.clickOnScreen (inPanel (panelCancel));
    ASSERT_TRUE (waitForSaveDialogToClose());

    // The current preset removed by another program: SAVE's OK says it could not be saved.
    ASSERT_TRUE (session.changePresetFile ("DELETE FROM presets WHERE id = 3"));
    ASSERT_TRUE (session.settle());
    session.click (saveButton);
    box = meetAlert ("overwrite-gone");
    ASSERT_TRUE (box.has_value());
    ASSERT_TRUE (answer (*box, 0));
    box = meetAlert ("save-failed");
    ASSERT_TRUE (box.has_value());
    ASSERT_TRUE (answer (*box, 0));

    // Removed while DELETE's question is open: its OK says it could not be deleted.
    ASSERT_TRUE (session.choosePreset (0));
    ASSERT_TRUE (session.settle());
    session.click (deleteButton);
    box = meetAlert ("delete-question");
    ASSERT_TRUE (box.has_value());
    ASSERT_TRUE (session.changePresetFile ("DELETE FROM presets WHERE id = 1"));
    ASSERT_TRUE (answer (*box, 0));
    box = meetAlert ("delete-failed");
    ASSERT_TRUE (box.has_value());
    ASSERT_TRUE (answer (*box, 0));

    EXPECT_TRUE (session.otherWindows().empty());
    EXPECT_EQ (session.presetRows().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P (PlayerSession, AlertBoxSession, ::testing::Values (1, 2),
                          [] (const ::testing::TestParamInfo<int>& scale) { return "Scale" + std::to_string (scale.param); });
