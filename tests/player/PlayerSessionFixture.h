#pragma once

// The fixture of the player's sessions: one session of the standalone application a test, places
// on the pedal, the tool bar and the save dialog, and what every session must end with.

#include "PlayerSession.h"

#include <gtest/gtest.h>

namespace PlayerSessionTestSupport
{
    // Places on the tool bar and the pedal, in the editor's own pixels.
    inline const juce::Point<int> presetName { 127, 22 };
    inline const juce::Point<int> previousArrow { 215, 15 };
    inline const juce::Point<int> nextArrow { 215, 28 };
    inline const juce::Point<int> saveButton { 255, 22 };
    inline const juce::Point<int> saveAsButton { 310, 22 };
    inline const juce::Point<int> deleteButton { 365, 22 };
    inline const juce::Point<int> knob { 197, 139 };
    inline const juce::Point<int> footswitch { 200, 340 };

    inline const juce::Rectangle<int> wholeEditor { 0, 0, 400, 474 };
    inline const juce::Rectangle<int> presetNameArea { 52, 9, 150, 26 };
    inline const juce::Rectangle<int> knobArea { 148, 90, 99, 99 };

    // Places in the save dialog's panel (330 x 203 at the dialog's bottom, inside a 1-pixel border).
    inline const juce::Point<int> nameField { 210, 48 };
    inline const juce::Point<int> categoryText { 160, 102 };
    inline const juce::Point<int> categoryArrow { 297, 102 };
    inline const juce::Point<int> panelBackground { 60, 160 };
    inline const juce::Point<int> panelOk { 292, 183 };
    inline const juce::Point<int> panelCancel { 222, 183 };

    // The factory's third preset, in the one factory category.
    inline constexpr int electricBassRow = 2;

    inline double storedThreshold (const std::string& content)
    {
        const auto xml = juce::parseXML (juce::String (content));

        if (xml != nullptr)
            for (auto* parameter : xml->getChildIterator())
                if (parameter->getStringAttribute ("id") == "threshold")
                    return parameter->getDoubleAttribute ("value");

        return -1.0;
    }

    class PlayerSessionTest : public ::testing::Test
    {
    protected:
        explicit PlayerSessionTest (int displayScale = 1) : session (displayScale) {}

        void SetUp() override
        {
            ASSERT_TRUE (session.isReady()) << session.getStartProblem();
        }

        void TearDown() override
        {
            if (! session.isReady())
                return;

            // However the session went, the application closes cleanly and said nothing.
            EXPECT_TRUE (session.quit());
            EXPECT_EQ (session.errorOutput(), "");
        }

        std::optional<PlayerSession::Window> saveDialog() const
        {
            const auto found = session.windowsNamed ("Save Preset");
            return found.empty() ? std::nullopt : std::optional<PlayerSession::Window> (found.front());
        }

        /** Opens the save dialog with SAVE AS and waits until it is the active window. */
        bool openSaveDialog()
        {
            session.click (saveAsButton);
            return session.waitUntil ([this] { return saveDialog().has_value() && session.hasKeyboardFocus (*saveDialog()); });
        }

        juce::Point<int> inPanel (juce::Point<int> panelPosition) const
        {
            const auto dialog = saveDialog().value_or (PlayerSession::Window {}).bounds;
            const auto s = session.getScale();
            const auto origin = juce::Point<int> (dialog.getX() + (dialog.getWidth() - 330 * s) / 2,
                                                  dialog.getBottom() - (203 + 1) * s);
            return origin + panelPosition * s;
        }

        /** The close button at the right end of the dialog's own title bar (26 pixels high, inside
            the 1-pixel border), where the pointer of a player aiming at it lands. */
        juce::Point<int> dialogCloseButton() const
        {
            const auto dialog = saveDialog().value_or (PlayerSession::Window {}).bounds;
            const auto s = session.getScale();
            return { dialog.getRight() - 17 * s, dialog.getY() + 14 * s };
        }

        bool waitForSaveDialogToClose()
        {
            const auto closed = session.waitUntil ([this] { return ! saveDialog().has_value(); }, 10000);

            if (! closed)
                PlayerSession::savePicture (session.grabScreen (session.editorAreaOnScreen (wholeEditor).expanded (200)),
                                            "player/save-dialog-still-open.png");

            return closed;
        }

        /** In the open save dialog: the category typed into its box and confirmed with Return,
            then OK; answers whether the dialog closed. */
        bool confirmSaveWithNewCategory (const std::string& category)
        {
            session.clickOnScreen (inPanel (categoryText));
            session.type (category);
            session.pressKey ("Return");
            session.clickOnScreen (inPanel (panelOk));
            return waitForSaveDialogToClose();
        }

        void expectFactoryPresetsOnly()
        {
            const auto rows = session.presetRows();
            ASSERT_EQ (rows.size(), 4u);

            for (size_t i = 0; i < rows.size(); ++i)
                EXPECT_EQ (rows[i][0], std::to_string (i + 1));
        }

        void savePictures (const juce::Image& expected, const juce::Image& seen, const juce::String& name)
        {
            PlayerSession::savePicture (expected, "player/" + name + "-expected.png");
            PlayerSession::savePicture (seen, "player/" + name + "-seen.png");
        }

        PlayerSession session;
    };
}
