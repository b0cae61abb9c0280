// Events that the X client library read into its queue while the framework waited for the
// answer to a request of its own: the framework reads its connection only when the socket has
// something new, so such an event waits for the next one. The standalone application hands them
// over itself. An expose event stands for them all here: sent by another client, read during the
// framework's own sync, it repaints the window only with the application's help.

#include <gtest/gtest.h>

// The framework's X11 declarations, which its header leaves out unless asked; after the test
// framework, which Xlib's macros (None, Bool) would break.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "common/MessageLoop.h"
#include "standalone/PendingWindowEvents.h"

#include <memory>

namespace
{
    class PaintCounter : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::black);
        }

        int paints = 0;
    };

    /** Shows a window, has another client send it an expose event, and makes the framework read
        that event during a sync of its own; answers whether the window was painted again within
        the time. */
    bool exposeReadDuringOwnRequestIsHandled (bool withPendingWindowEvents)
    {
        std::unique_ptr<PendingWindowEvents> pending;

        if (withPendingWindowEvents)
            pending = std::make_unique<PendingWindowEvents>();

        PaintCounter window;
        window.setBounds (40, 40, 200, 200);
        window.addToDesktop (0);
        window.setVisible (true);
        EXPECT_TRUE (runMessageLoopUntil ([&window] { return window.paints > 0; }, 10000));
        runMessageLoopUntil ([] { return false; }, 300);
        const auto paintsBefore = window.paints;

        auto* other = XOpenDisplay (nullptr);
        EXPECT_NE (other, nullptr);

        if (other == nullptr)
            return false;

        XEvent expose {};
        expose.xexpose.type = Expose;
        expose.xexpose.window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (window.getWindowHandle()));
        expose.xexpose.width = 200;
        expose.xexpose.height = 200;
        XSendEvent (other, expose.xexpose.window, False, ExposureMask, &expose);
        XSync (other, False);
        XCloseDisplay (other);

        // The framework's own round trip: the expose, queued for it first, is read on the way.
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        auto& x11 = *juce::X11Symbols::getInstance();
        int queued = 0;

        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            x11.xSync (display, False);
            queued = x11.xEventsQueued (display, QueuedAlready);
        }

        EXPECT_GT (queued, 0) << "the expose was not read during the sync";
        return runMessageLoopUntil ([&] { return window.paints > paintsBefore; }, 1000);
    }
}

TEST (PendingWindowEvents, AnEventReadDuringTheFrameworksOwnRequestIsHandedOver)
{
    EXPECT_TRUE (exposeReadDuringOwnRequestIsHandled (true));
}

TEST (PendingWindowEvents, TheFrameworkAloneLeavesSuchAnEventWaiting)
{
    // Should a later framework read its queue by itself, this fails, and the application's
    // help is no longer needed.
    EXPECT_FALSE (exposeReadDuringOwnRequestIsHandled (false));
}
