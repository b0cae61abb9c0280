// The window's own close button, clicked once by a hand that then rests on the mouse: the
// application quits. Events that reach the X client library's queue while the framework waits
// for an answer to a request of its own stay there until something new arrives on the
// connection; a click that came during the button's hover painting waited for the next click.

#include "PlayerSession.h"

#include <sys/wait.h>

TEST (WindowCloseSession, OneClickOnTheCloseButtonQuitsWhileTheHandRests)
{
    PlayerSession session;
    ASSERT_TRUE (session.isReady()) << session.getStartProblem();

    const auto mains = session.windowsNamed ("Stillwave");
    ASSERT_FALSE (mains.empty());

    // The close button at the right end of the window's own title bar.
    const auto s = session.getScale();
    const auto window = mains.front().bounds;
    session.clickOnScreen ({ window.getRight() - 17 * s, window.getY() + 13 * s });

    const auto ended = session.waitUntil ([&session] { return session.applicationExit().has_value(); }, 10000,
                                          PlayerSession::Hand::still);

    if (! ended)
    {
        PlayerSession::savePicture (session.grabScreen (window), "player/close-button-ignored.png");
        FAIL() << "one click on the close button did not quit";
    }

    const auto status = session.applicationExit().value_or (-1);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "ended with status " << status;
    EXPECT_EQ (session.errorOutput(), "");
}

TEST (WindowCloseSession, TheOptionsMenuLeavesNoPictureBehindWhileTheHandRests)
{
    PlayerSession session;
    ASSERT_TRUE (session.isReady()) << session.getStartProblem();

    const auto mains = session.windowsNamed ("Stillwave");
    ASSERT_FALSE (mains.empty());
    const auto s = session.getScale();
    const auto window = mains.front().bounds;
    const auto before = session.grabScreen (window);

    for (int round = 0; round < 5; ++round)
    {
        // The Options button at the left end of the title bar.
        session.clickOnScreen ({ window.getX() + 30 * s, window.getY() + 13 * s });
        ASSERT_TRUE (session.waitUntil ([&session] { return ! session.menus().empty(); }));
        const auto menu = session.menus().front().bounds;

        session.pressKey ("Escape");
        ASSERT_TRUE (session.waitUntil ([&session] { return session.menus().empty(); }, 5000, PlayerSession::Hand::still));

        const auto underMenu = menu.getIntersection (window) - window.getPosition();
        const auto restored = session.waitUntil ([&] { return samePicture (session.grabScreen (menu.getIntersection (window)), before.getClippedImage (underMenu)); },
                                                 3000, PlayerSession::Hand::still);

        if (! restored)
        {
            PlayerSession::savePicture (session.grabScreen (window), "player/options-menu-left-behind.png");
            FAIL() << "the menu's picture stayed after it closed, in round " << round;
        }
    }

    EXPECT_TRUE (session.quit());
}
