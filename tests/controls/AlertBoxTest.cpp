// The alert boxes the look and feel draws where the platform has no native ones (Linux): every
// box the plug-in shows, fitted to the plug-in window, its icon whole and in the accent colour,
// its buttons drawn like the tool bar's; pictures of each at normal and double scale.

#include "common/ModalWindows.h"
#include "controls/widgets/OrvaneLookAndFeel.h"
#include "controls/widgets/Palette.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int editorWidth = 400;
    constexpr juce::uint32 boxColour = 0xff2e2e31;
    constexpr juce::uint32 toolBarButtonFace = 0xff282828;
    constexpr juce::uint32 toolBarButtonText = 0xffbcbbb5;

    struct Alert
    {
        const char* name;
        juce::MessageBoxIconType icon;
        const char* title;
        const char* message;
        juce::StringArray buttons;
    };

    // Every alert box the plug-in shows, with its words and icon.
    const Alert alerts[] = {
        { "overwrite", juce::MessageBoxIconType::QuestionIcon, "Warning", "Are you sure to overwrite this preset?", { "OK", "Cancel" } },
        { "delete", juce::MessageBoxIconType::QuestionIcon, "Warning", "Are you sure to delete this preset?", { "OK", "Cancel" } },
        { "missing-name", juce::MessageBoxIconType::InfoIcon, "", "Please enter a preset name and choose a category.", { "OK" } },
        { "save-failed", juce::MessageBoxIconType::WarningIcon, "", "The preset could not be saved.", { "OK" } },
        { "delete-failed", juce::MessageBoxIconType::WarningIcon, "", "The preset could not be deleted.", { "OK" } },
    };

    bool near (juce::Colour seen, juce::uint32 expected, int tolerance = 24)
    {
        const juce::Colour e (expected);
        return std::abs (seen.getRed() - e.getRed()) <= tolerance && std::abs (seen.getGreen() - e.getGreen()) <= tolerance
            && std::abs (seen.getBlue() - e.getBlue()) <= tolerance;
    }

    class AlertBoxTest : public ::testing::Test
    {
    protected:
        void SetUp() override { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel.get()); }
        void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        std::unique_ptr<juce::AlertWindow> create (const Alert& alert)
        {
            return std::unique_ptr<juce::AlertWindow> (
                lookAndFeel->createAlertWindow (alert.title, alert.message, alert.buttons[0], alert.buttons[1], {},
                                                alert.icon, alert.buttons.size(), nullptr));
        }

        juce::SharedResourcePointer<OrvaneLookAndFeel> lookAndFeel;
    };

    std::vector<juce::TextButton*> buttonsOf (juce::Component& window)
    {
        std::vector<juce::TextButton*> found;

        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                found.push_back (button);

        return found;
    }
}

TEST_F (AlertBoxTest, EveryAlertFitsThePluginWindowWithItsIconWholeAndToolBarButtons)
{
    for (const auto& alert : alerts)
    {
        SCOPED_TRACE (alert.name);
        auto window = create (alert);
        ASSERT_NE (window, nullptr);

        EXPECT_EQ (window->getName(), alert.title);
        EXPECT_EQ (window->getAlertType(), alert.icon);
        EXPECT_TRUE (window->getDescription().contains (alert.message));
        EXPECT_LE (window->getWidth(), editorWidth);

        const auto picture = window->createComponentSnapshot (window->getLocalBounds());

        // The corner inside the border is the box's own colour: nothing drawn there is cut off.
        for (int y = 3; y < 9; ++y)
            for (int x = 3; x < 9; ++x)
                ASSERT_TRUE (near (picture.getPixelAt (x, y), boxColour, 2)) << x << ", " << y << ": " << picture.getPixelAt (x, y).toString();

        // The icon is drawn in the accent, in the box's left part, whole: not touching the edges.
        juce::Rectangle<int> accent;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (near (picture.getPixelAt (x, y), Palette::accent, 40))
                    accent = accent.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : accent.getUnion ({ x, y, 1, 1 });

        EXPECT_FALSE (accent.isEmpty());
        EXPECT_TRUE (picture.getBounds().reduced (4).contains (accent)) << accent.toString();
        EXPECT_LT (accent.getRight(), window->getWidth() / 4) << accent.toString();

        // The buttons read as the tool bar's: its face and text colours, its height, inside the box.
        const auto buttons = buttonsOf (*window);
        ASSERT_EQ (static_cast<int> (buttons.size()), alert.buttons.size());

        for (auto* button : buttons)
        {
            SCOPED_TRACE (button->getButtonText());
            EXPECT_TRUE (alert.buttons.contains (button->getButtonText()));
            EXPECT_EQ (button->getHeight(), 24);
            EXPECT_TRUE (window->getLocalBounds().reduced (4).contains (button->getBounds())) << button->getBounds().toString();
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (toolBarButtonText));
            const auto face = button->getBounds().getTopLeft() + juce::Point<int> (3, button->getHeight() / 2);
            EXPECT_TRUE (near (picture.getPixelAt (face.x, face.y), toolBarButtonFace, 2)) << picture.getPixelAt (face.x, face.y).toString();
        }

        // OK stays the rightmost, as in the save dialog.
        if (buttons.size() == 2)
        {
            const auto* ok = buttons[0]->getButtonText() == "OK" ? buttons[0] : buttons[1];
            const auto* cancel = ok == buttons[0] ? buttons[1] : buttons[0];
            EXPECT_GT (ok->getX(), cancel->getRight());
        }

        // Pictures to look at: normal and double scale, as on a high-density screen.
        for (const auto scale : { 1, 2 })
        {
            // clang-format off
            const auto file = juce::File (STILLWAVE_SCREENSHOT_DIR).getChildFile ("alert-" + juce::String (alert.name)
                                                                                 + "-" + juce::String (scale) + "x.png");
            // clang-format on
            EXPECT_TRUE (ModalWindows::savePng (window->createComponentSnapshot (window->getLocalBounds(), true, static_cast<float> (scale)), file));
        }
    }
}

TEST_F (AlertBoxTest, TheWordsWrapInsideTheBoxAndTheButtonsStayBelowThem)
{
    // A long message: the box keeps its width and grows in height instead.
    // clang-format off
    const Alert longOne { "long", juce::MessageBoxIconType::InfoIcon, "Warning",
                          "Please enter a preset name and choose a category, or press Cancel to leave the preset as it is.", { "OK" } };
    // clang-format on
    const auto shortWindow = create (alerts[3]);
    const auto longWindow = create (longOne);

    EXPECT_LE (longWindow->getWidth(), editorWidth);
    EXPECT_GT (longWindow->getHeight(), shortWindow->getHeight());

    // No text pixel below the top of the buttons, left of them.
    const auto picture = longWindow->createComponentSnapshot (longWindow->getLocalBounds());
    const auto buttonTop = buttonsOf (*longWindow).front()->getY();

    for (int y = buttonTop; y < longWindow->getHeight() - 2; ++y)
        for (int x = 2; x < buttonsOf (*longWindow).front()->getX() - 2; ++x)
            ASSERT_TRUE (near (picture.getPixelAt (x, y), boxColour, 2)) << x << ", " << y;
}
