/*
 * Starts a private Xvfb server, learns the display number it chose through a pipe, opens this
 * process's connection to it, then starts openbox there and waits until it announces itself on the
 * root window. The constructor runs startServer and only then startWindowManager, because the
 * latter needs the `name` and `connection` the former fills in. Both waits share one limit.
 * Teardown closes the connection before resetting the Subprocess objects, which stop their
 * programs as they go.
 */
#include "VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace
{
    // Each of the two waits, for the display number and for the window manager's properties, may
    // take up to a minute on its own.
    constexpr int startTimeoutMs = 60000;

    // The application's windows come and go while the session looks at them: a window that was
    // destroyed between two requests is no fault of the session's.
    int ignoreError (Display*, XErrorEvent*)
    {
        return 0;
    }

    // Asks for at most four items of the named root property. A property that is absent or of
    // another type comes back with no items, so it counts as missing.
    bool rootHasProperty (Display* display, const char* name, Atom type)
    {
        const auto property = XInternAtom (display, name, False);
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        const auto result = XGetWindowProperty (display, DefaultRootWindow (display), property, 0, 4, False, type,
                                                &actualType, &format, &count, &remaining, &data);
        const auto found = result == Success && data != nullptr && count > 0;

        // Xlib may hand back a buffer even when it holds no items, so it is freed whenever it is
        // present.
        if (data != nullptr)
            XFree (data);

        return found;
    }

    bool hasWindowManager (Display* display)
    {
        // A window manager that follows the desktop conventions announces itself on the root, and
        // publishes the work area, without which the framework takes no display scale from the
        // desktop's settings.
        return rootHasProperty (display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
            && rootHasProperty (display, "_NET_WORKAREA", XA_CARDINAL);
    }
}

VirtualDisplay::VirtualDisplay (int width, int height, int dotsPerInch, const std::string& home, const std::string& logFolder)
{
    if (startServer (width, height, dotsPerInch, logFolder))
        windowManagerRunning = startWindowManager (home, logFolder);
}

// The connection is closed while the server still runs, and the window manager is stopped before
// the server it draws on.
VirtualDisplay::~VirtualDisplay()
{
    if (connection != nullptr)
        XCloseDisplay (connection);

    windowManager.reset();
    server.reset();
}

// Both pipe ends are close-on-exec so they do not leak into other children. Only the write end is
// passed on, under its own number, which is also the number given to -displayfd.
bool VirtualDisplay::startServer (int width, int height, int dotsPerInch, const std::string& logFolder)
{
    int pipeEnds[2] = { -1, -1 };

    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return false;

    Subprocess::Options options;
    // -nolisten tcp leaves only local connections, and -noreset keeps the server from resetting
    // when its last client leaves. The screen has depth 24.
    options.arguments = { "/usr/bin/Xvfb", "-displayfd", std::to_string (pipeEnds[1]),
                          "-screen", "0", std::to_string (width) + "x" + std::to_string (height) + "x24",
                          "-dpi", std::to_string (dotsPerInch), "-nolisten", "tcp", "-noreset" };
    options.errorPath = logFolder + "/xvfb.log";
    options.inheritedDescriptor = pipeEnds[1];
    // After the start, the parent closes its own write end. Once the server exits, no writer is
    // left, read returns 0, and the loop ends early instead of running to the deadline.
    server = std::make_unique<Subprocess> (options);
    ::close (pipeEnds[1]);

    // The server writes its display number once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (startTimeoutMs);

    // Ends when the server never started, when a whole line has arrived, or at the deadline. The
    // 100 ms poll keeps the deadline checked.
    while (server->wasStarted() && number.find ('\n') == std::string::npos
           && std::chrono::steady_clock::now() < deadline)
    {
        pollfd descriptor { pipeEnds[0], POLLIN, 0 };

        if (::poll (&descriptor, 1, 100) > 0)
        {
            char buffer[16] = {};
            // Reads at most 15 bytes at a time. The digits can arrive in pieces, so they are
            // collected until the newline comes.
            const auto n = ::read (pipeEnds[0], buffer, sizeof (buffer) - 1);

            // Zero means end of file (the server is gone). A negative value is a read error.
            if (n <= 0)
                break;

            number.append (buffer, static_cast<size_t> (n));
        }
    }

    ::close (pipeEnds[0]);

    // Without a full line there is no number. The connection stays null, so isReady answers false.
    if (number.find ('\n') == std::string::npos)
        return false;

    // A report of "7\n" gives the name ":7".
    name = ":" + number.substr (0, number.find ('\n'));
    // Installed before the connection opens. The default Xlib handler ends the process on any
    // error reply.
    XSetErrorHandler (ignoreError);
    connection = XOpenDisplay (name.c_str());
    return connection != nullptr;
}

// DISPLAY points openbox at the new server, and HOME and XDG_CONFIG_HOME make it read its settings
// from under home.
bool VirtualDisplay::startWindowManager (const std::string& home, const std::string& logFolder)
{
    Subprocess::Options options;
    options.arguments = { "/usr/bin/openbox", "--sm-disable" };
    options.environment = { { "DISPLAY", name }, { "HOME", home }, { "XDG_CONFIG_HOME", home + "/.config" } };
    options.outputPath = logFolder + "/openbox.log";
    options.errorPath = logFolder + "/openbox.err.log";
    windowManager = std::make_unique<Subprocess> (options);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (startTimeoutMs);

    // Polls every 20 ms on the connection opened by startServer. It gives up when openbox exits or
    // the deadline passes.
    while (windowManager->isRunning() && std::chrono::steady_clock::now() < deadline)
    {
        if (hasWindowManager (connection))
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return false;
}
