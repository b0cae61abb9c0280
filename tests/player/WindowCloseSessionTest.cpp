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
