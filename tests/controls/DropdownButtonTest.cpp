// The dropdown button: its drawing, and the menu its listeners fill, opened and answered through
// the real popup window as a user at the keyboard would.

#include "common/ModalWindows.h"
#include "controls/widgets/DropdownButton.h"
#include "controls/widgets/OrvaneLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    struct RecordingListener : public DropdownButton::Listener
    {
        RecordingListener (std::vector<std::string>& logToUse, std::string nameToUse)
            : log (logToUse), name (std::move (nameToUse)) {}

        void dropdownMenuAboutToShow (DropdownButton& button) override
        {
            log.push_back (name + " fills");

            if (fill)
                fill (button);
        }

        void dropdownItemChosen (DropdownButton&, int itemId) override
        {
            log.push_back (name + " chose " + std::to_string (itemId));
        }

        std::vector<std::string>& log;
        std::string name;
        std::function<void (DropdownButton&)> fill;
    };

    class DropdownButtonTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel.get());
            // The button is a top-level desktop window at a fixed place and size, so the popup
            // menu it opens has a screen position to attach to.
            button = std::make_unique<DropdownButton>();
            button->setBounds (100, 100, 150, 26);
            button->addToDesktop (0);
            button->setVisible (true);
            button->addListener (&first);
            button->addListener (&second);
            // The second listener is added twice, but the expected logs name it once per event, so
            // a repeated add must not make it heard twice.
            button->addListener (&second);

            // Only the second listener fills the menu, clearing it first, so the menu holds
            // exactly items 7 and 8 however often it is filled; the first listener has no fill and
            // adds nothing.
            second.fill = [] (DropdownButton& b) {
                b.getMenu().clear();
                b.getMenu().addItem (7, "Seven");
                b.getMenu().addItem (8, "Eight");
            };
        }

        void TearDown() override
        {
            // Open menus are closed before the button goes, so no popup is left pointing at a
            // deleted button.
            ModalWindows::closeAll();
            button.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        /** Keys go in at once: a menu in a process without keyboard focus (no window manager
            runs under the virtual display) closes itself at its next timer tick. */
        void clickAndAnswer (std::initializer_list<int> keys)
        {
            button->triggerClick();
            // The click reaches the button through the message queue, so the loop runs until
            // exactly one menu is open; more than one would mean an earlier menu never closed.
            ASSERT_TRUE (runMessageLoopUntil ([] { return ModalWindows::openMenus().size() == 1; }));
            // A SafePointer turns into null if the menu deletes itself, for instance on a timer
            // tick or after the last key, so the check in the loop fails cleanly instead of
            // touching a freed window.
            juce::Component::SafePointer<juce::Component> menu (ModalWindows::openMenus().getFirst());

            for (const auto key : keys)
            {
                ASSERT_NE (menu, nullptr);
                menu->keyPressed (juce::KeyPress (key));
            }

            // The chosen item reaches the listeners asynchronously, so the queue is drained before
            // the caller reads the log.
            drainMessageQueue();
        }

        juce::SharedResourcePointer<OrvaneLookAndFeel> lookAndFeel;
        std::vector<std::string> log;
        RecordingListener first { log, "first" }, second { log, "second" };
        std::unique_ptr<DropdownButton> button;
    };
}

TEST_F (DropdownButtonTest, ListenersFillTheMenuNewestFirstAndHearOfTheChosenItem)
{
    // The first down key highlights item 7 and the second moves to 8, so Return chooses 8.
    clickAndAnswer ({ juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey });

    EXPECT_EQ (ModalWindows::openMenus().size(), 0);
    // Listeners are called newest first both for filling and for the choice: second, then first.
    const std::vector<std::string> expected { "second fills", "first fills", "second chose 8", "first chose 8" };
    EXPECT_EQ (log, expected);
    // After the menu answers, the button must not stay drawn as held down.
    EXPECT_FALSE (button->isDown());
    EXPECT_EQ (button->getState(), juce::Button::buttonNormal);
}

TEST_F (DropdownButtonTest, ADismissedOrEmptyMenuChoosesNothing)
{
    clickAndAnswer ({ juce::KeyPress::downKey, juce::KeyPress::escapeKey });
    EXPECT_EQ (ModalWindows::openMenus().size(), 0);
    EXPECT_EQ (log, (std::vector<std::string> { "second fills", "first fills" }));

    log.clear();
    // With an empty menu no popup opens at all, so both counts stay zero straight after the click,
    // and both listeners are still asked to fill.
    second.fill = [] (DropdownButton& b) { b.getMenu().clear(); };
    ModalWindows::click (*button);
    EXPECT_EQ (ModalWindows::openMenus().size(), 0);
    EXPECT_EQ (ModalWindows::numOpen(), 0);
    EXPECT_EQ (log, (std::vector<std::string> { "second fills", "first fills" }));
    EXPECT_EQ (button->getState(), juce::Button::buttonNormal);
}

TEST_F (DropdownButtonTest, AListenerThatDeletesTheButtonEndsTheClick)
{
    // The second listener is called first and destroys the button from inside its callback, so the
    // first listener must never be asked.
    second.fill = [this] (DropdownButton&) { button.reset(); };
    log.clear();

    // The click is delivered through the message queue, like a real one.
    auto* raw = button.get();
    // A raw pointer is kept because the reset inside the callback nulls the unique_ptr while the
    // click is still on its way.
    raw->triggerClick();
    drainMessageQueue();

    EXPECT_EQ (button, nullptr);
    EXPECT_EQ (log, (std::vector<std::string> { "second fills" }));
    EXPECT_EQ (ModalWindows::openMenus().size(), 0);
}

TEST_F (DropdownButtonTest, DrawsItsNameLeftAlignedWithTheArrowOnTheRight)
{
    button->setName ("Electric Bass NR");
    const auto picture = button->createComponentSnapshot (button->getLocalBounds());

    // Each colour channel may differ by up to 4, which allows for antialiasing; alpha must match
    // exactly.
    const auto near = [] (juce::Colour a, juce::uint32 b) {
        const juce::Colour expected (b);
        return std::abs (a.getRed() - expected.getRed()) <= 4 && std::abs (a.getGreen() - expected.getGreen()) <= 4
            && std::abs (a.getBlue() - expected.getBlue()) <= 4 && a.getAlpha() == expected.getAlpha();
    };

    struct Case
    {
        int x, y;
        juce::uint32 argb;
    };
    // Points on the 150 x 26 button: the amber body below the text, the middle of the arrow near
    // the right edge, and the body again to the right of the arrow.
    const Case cases[] = {
        { 2, 23, 0xff956d18 },   // body, below the text
        { 133, 11, 0xffcab68b }, // arrow: half-white over the body
        { 145, 13, 0xff956d18 }, // right of the arrow
    };

    for (const auto& c : cases)
        EXPECT_TRUE (near (picture.getPixelAt (c.x, c.y), c.argb)) << c.x << ", " << c.y << ": "
                                                                   << picture.getPixelAt (c.x, c.y).toString();

    // Black text starts at the left indent.
    bool textNearLeftEdge = false;

    // Any pixel darker than 0.2 in columns 6 to 13 counts as text starting at the left indent.
    for (int x = 6; x < 14; ++x)
        for (int y = 4; y < 22; ++y)
            textNearLeftEdge = textNearLeftEdge || picture.getPixelAt (x, y).getBrightness() < 0.2f;

    EXPECT_TRUE (textNearLeftEdge);
}
