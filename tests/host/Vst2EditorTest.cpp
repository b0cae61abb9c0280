// The window as a VST2 host shows it on Linux: asked for its size, opened inside a window of the
// host's own under a virtual display, idled, closed and opened again; and a player's real mouse
// on the knob and footswitch reaching the host as gestures and automation.

#include "Vst2Effect.h"
#include "Vst2Library.h"

#include "common/WindowManagerAtomNames.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
    constexpr int editorWidth = 400;
    constexpr int editorHeight = 474;

    // Where the controls sit in the window: the pedal below the 44-pixel tool bar.
    constexpr int knobCentreX = 148 + 49;
    constexpr int knobCentreY = 44 + 46 + 49;
    constexpr int footswitchCentreX = 64 + 137;
    constexpr int footswitchCentreY = 44 + 165 + 132;

    /** One connection for the whole run: a virtual display resets when its last client goes, and
        refuses connections for a moment while it does. */
    Display* openDisplay()
    {
        static Display* const display = [] {
            auto* opened = XOpenDisplay (nullptr);

            // The connection lasts the run, and so do the atoms it makes.
            if (opened != nullptr)
                for (const auto* name : windowManagerAtomNames)
                    XInternAtom (opened, name, False);

            return opened;
        }();

        return display;
    }

    /** A host's own top-level window on the virtual display, for the plug-in to open inside. */
    class HostWindow
    {
    public:
        HostWindow()
        {
            display = openDisplay();

            if (display == nullptr)
                return;

            // The pointer goes back where it was when the window closes, so that the tests that run
            // after these on the same display find it where they would have found it.
            Window root = 0, child = 0;
            int windowX = 0, windowY = 0;
            unsigned int buttons = 0;
            XQueryPointer (display, DefaultRootWindow (display), &root, &child, &pointerX, &pointerY, &windowX, &windowY, &buttons);

            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, editorWidth, editorHeight, 0, 0, 0);
            XSelectInput (display, window, StructureNotifyMask);
            XMapWindow (display, window);

            for (XEvent event;;)
            {
                XNextEvent (display, &event);
                if (event.type == MapNotify)
                    break;
            }
        }

        ~HostWindow()
        {
            if (display != nullptr)
            {
                XDestroyWindow (display, window);
                XTestFakeMotionEvent (display, -1, pointerX, pointerY, CurrentTime);
                XFlush (display);
            }
        }

        HostWindow (const HostWindow&) = delete;
        HostWindow& operator= (const HostWindow&) = delete;

        bool isOpen() const noexcept { return display != nullptr; }
        void* handle() const noexcept { return reinterpret_cast<void*> (window); }

        unsigned int countChildren() const
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            XQueryTree (display, window, &root, &parent, &children, &count);

            if (children != nullptr)
                XFree (children);

            return count;
        }

        // Real pointer input, through the server, at a point of this window.
        void moveTo (int x, int y) const
        {
            int rootX = 0, rootY = 0;
            Window child = 0;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
            XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
            XFlush (display);
        }

        void button (unsigned int number, bool down) const
        {
            XTestFakeButtonEvent (display, number, down ? True : False, CurrentTime);
            XFlush (display);
        }

        void click (unsigned int number) const
        {
            button (number, true);
            button (number, false);
        }

    private:
        Display* display = nullptr;
        Window window = 0;
        int pointerX = 0, pointerY = 0;
    };

    /** Idles the editor, as hosts do from their own loop, until the condition holds. */
    bool idleUntil (const Vst2Effect& effect, const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            effect.dispatch (Vst2::effEditIdle);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return true;
    }

    /** A player's hand is slower than the host's loop: the editor is idled between inputs. */
    void idleBriefly (const Vst2Effect& effect)
    {
        for (int i = 0; i < 10; ++i)
        {
            effect.dispatch (Vst2::effEditIdle);
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    }

    /** Idles until the condition holds of the notices seen so far (or the time is up), and
        returns them. */
    std::vector<Vst2Effect::ParameterNotice> noticesUntil (const Vst2Effect& effect,
                                                           const std::function<bool (const std::vector<Vst2Effect::ParameterNotice>&)>& condition)
    {
        std::vector<Vst2Effect::ParameterNotice> seen;
        idleUntil (effect, [&] {
            for (const auto& notice : Vst2Effect::takeParameterNotices())
                seen.push_back (notice);

            return condition (seen);
        });
        return seen;
    }

    bool endsWithAGestureEnd (const std::vector<Vst2Effect::ParameterNotice>& notices)
    {
        return ! notices.empty() && notices.back().opcode == Vst2::audioMasterEndEdit;
    }

    /** Gestures on the threshold only, each begun and ended once, with every automated value
        inside one; answers the automated values. */
    std::vector<float> thresholdValuesInBalancedGestures (const std::vector<Vst2Effect::ParameterNotice>& notices)
    {
        std::vector<float> values;
        bool inGesture = false;

        for (const auto& notice : notices)
        {
            EXPECT_EQ (notice.index, 0);

            if (notice.opcode == Vst2::audioMasterBeginEdit)
            {
                EXPECT_FALSE (inGesture) << "a gesture began inside another";
                inGesture = true;
            }
            else if (notice.opcode == Vst2::audioMasterEndEdit)
            {
                EXPECT_TRUE (inGesture) << "a gesture ended that had not begun";
                inGesture = false;
            }
            else
            {
                EXPECT_TRUE (inGesture) << "a value changed outside a gesture";
                values.push_back (notice.value);
            }
        }

        EXPECT_FALSE (inGesture) << "the last gesture never ended";
        return values;
    }
}

TEST (Vst2Editor, OpensInTheHostsWindowAtItsSizeClosesAndOpensAgain)
{
    HostWindow host;
    ASSERT_TRUE (host.isOpen()) << "needs a display";
    Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());
    ASSERT_NE (effect.descriptor().flags & Vst2::effFlagsHasEditor, 0);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening == 0 ? "first opening" : "reopened");
        Vst2::ERect* rect = nullptr;
        effect.dispatch (Vst2::effEditGetRect, 0, 0, &rect);
        ASSERT_NE (rect, nullptr);
        EXPECT_EQ (rect->right - rect->left, editorWidth);
        EXPECT_EQ (rect->bottom - rect->top, editorHeight);

        EXPECT_EQ (effect.dispatch (Vst2::effEditOpen, 0, 0, host.handle()), 1);
        EXPECT_TRUE (idleUntil (effect, [&] { return host.countChildren() == 1; })) << "the window never appeared";

        effect.dispatch (Vst2::effEditClose);
        EXPECT_TRUE (idleUntil (effect, [&] { return host.countChildren() == 0; })) << "the window stayed";
    }
}

TEST (Vst2Editor, TheMouseOnTheKnobAndFootswitchReachesTheHostAsGesturesAndAutomation)
{
    HostWindow host;
    ASSERT_TRUE (host.isOpen()) << "needs a display";
    Vst2Effect effect (Vst2Library::builtPlugin().findEntryPoint ("VSTPluginMain"));
    ASSERT_TRUE (effect.isValid());
    ASSERT_EQ (effect.dispatch (Vst2::effEditOpen, 0, 0, host.handle()), 1);
    ASSERT_TRUE (idleUntil (effect, [&] { return host.countChildren() == 1; }));
    Vst2Effect::takeParameterNotices();

    // A drag upwards turns the knob up, inside one gesture.
    host.moveTo (knobCentreX, knobCentreY);
    idleBriefly (effect);
    host.button (1, true);
    idleBriefly (effect);
    for (int step = 1; step <= 10; ++step)
    {
        host.moveTo (knobCentreX, knobCentreY - 5 * step);
        idleBriefly (effect);
    }
    host.button (1, false);
    {
        SCOPED_TRACE ("drag");
        const auto values = thresholdValuesInBalancedGestures (noticesUntil (effect, endsWithAGestureEnd));
        ASSERT_FALSE (values.empty());
        EXPECT_TRUE (std::is_sorted (values.begin(), values.end()));
        EXPECT_GT (values.back(), 0.6f);
        EXPECT_EQ (effect.getParameter (0), values.back());
    }

    // A wheel notch moves it a step, also as a gesture.
    const float beforeWheel = effect.getParameter (0);
    host.moveTo (knobCentreX, knobCentreY);
    idleBriefly (effect);
    host.click (4);
    {
        SCOPED_TRACE ("wheel");
        const auto values = thresholdValuesInBalancedGestures (noticesUntil (effect, endsWithAGestureEnd));
        ASSERT_EQ (values.size(), 1u);
        EXPECT_GT (values.back(), beforeWheel);
    }

    // A double click takes it back to the middle; each click of it is a gesture of its own.
    host.click (1);
    host.click (1);
    {
        SCOPED_TRACE ("double click");
        const auto values = thresholdValuesInBalancedGestures (noticesUntil (effect, [] (const auto& notices) {
            return endsWithAGestureEnd (notices) && notices.size() >= 2
                && notices[notices.size() - 2].opcode == Vst2::audioMasterAutomate;
        }));
        ASSERT_EQ (values.size(), 1u);
        EXPECT_EQ (values.back(), 0.5f);
    }

    // The footswitch switches the effect off with one automated value and no gesture.
    host.moveTo (footswitchCentreX, footswitchCentreY);
    idleBriefly (effect);
    host.click (1);
    std::vector<Vst2Effect::ParameterNotice> footswitch;
    EXPECT_TRUE (idleUntil (effect, [&] {
        for (const auto& notice : Vst2Effect::takeParameterNotices())
            footswitch.push_back (notice);
        return ! footswitch.empty();
    }));
    EXPECT_EQ (footswitch, (std::vector<Vst2Effect::ParameterNotice> { { Vst2::audioMasterAutomate, 1, 0.0f } }));
    EXPECT_EQ (effect.getParameter (1), 0.0f);

    effect.dispatch (Vst2::effEditClose);
}
