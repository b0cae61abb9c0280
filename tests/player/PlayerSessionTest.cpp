// The main path of a player's session with the standalone application: real pointer, wheel and
// keys on a virtual display with a window manager, each step checked on the screen and in the
// preset file.

#include "PlayerSessionFixture.h"

using namespace PlayerSessionTestSupport;

TEST_F (PlayerSessionTest, LoadAPresetTurnTheKnobSaveACopyAndDeleteTheOriginal)
{
    const auto fresh = session.grabEditor (wholeEditor);

    // The preset menu: its category, then the preset, as a player reaches them.
    ASSERT_TRUE (session.choosePreset (electricBassRow));
    ASSERT_TRUE (session.settle());
    const auto loaded = session.grabEditor (wholeEditor);
    EXPECT_FALSE (samePicture (loaded.getClippedImage (presetNameArea), fresh.getClippedImage (presetNameArea)));
    EXPECT_FALSE (samePicture (loaded.getClippedImage (knobArea), fresh.getClippedImage (knobArea)));

    // Dragged up, then two wheel notches up: the knob turns and the name gains its mark.
    ASSERT_TRUE (session.arriveSeen (knob));
    session.drag (knob, knob - juce::Point<int> (0, 40));
    session.turnWheel (knob, 2);
    ASSERT_TRUE (session.settle());
    const auto turned = session.grabEditor (wholeEditor);
    EXPECT_FALSE (samePicture (turned.getClippedImage (knobArea), loaded.getClippedImage (knobArea)));
    EXPECT_FALSE (samePicture (turned.getClippedImage (presetNameArea), loaded.getClippedImage (presetNameArea)));

    // SAVE AS: a name, a new category typed into the box, OK.
    ASSERT_TRUE (openSaveDialog());
    session.clickOnScreen (inPanel (nameField));
    session.type ("Session Tone");
    ASSERT_TRUE (confirmSaveWithNewCategory ("Mine"));

    const auto saved = session.presetRows ("id = 5");
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0][1], "Session Tone");
    EXPECT_EQ (saved[0][3], "Mine");
    EXPECT_GT (storedThreshold (saved[0][2]), storedThreshold (session.presetRows ("id = 3")[0][2]) + 0.05);

    // DELETE removes the preset that is current, the loaded one, after the question.
    session.click (deleteButton);
    ASSERT_TRUE (session.waitUntil ([this] { return ! session.otherWindows().empty(); }));
    ASSERT_TRUE (session.waitUntil ([this] { return session.hasKeyboardFocus (session.otherWindows().front()); }));
    session.pressKey ("Return");
    ASSERT_TRUE (session.waitUntil ([this] { return session.presetRows ("id = 3").empty(); }));
    EXPECT_EQ (session.presetRows().size(), 4u);

    // Nothing is current any more: the name reads as it did at the start.
    ASSERT_TRUE (session.settle());
    EXPECT_TRUE (samePicture (session.grabEditor (presetNameArea), fresh.getClippedImage (presetNameArea)));
}
