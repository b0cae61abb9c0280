#pragma once

// The standalone application as its own process under the virtual display, seen from outside as
// a desktop sees it: its window, title, pixels and close request, its home and its output.

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace StandaloneTestSupport
{
    inline bool waitFor (const std::function<bool()>& condition, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return true;
    }

    /** The application started as a separate process with a home of its own, its output going
        to files there. Killed if a test ends while it still runs. */
    class StandaloneProcess
    {
    public:
        /** jackServer names the JACK server the application may reach; by default one that
            nobody runs. */
        explicit StandaloneProcess (const juce::File& homeFolder, const std::string& jackServer = {})
            : home (homeFolder)
        {
            std::vector<std::string> variables;

            for (auto** entry = environ; *entry != nullptr; ++entry)
            {
                const juce::String text (*entry);

                // The run stays out of the user's settings and presets, and of any JACK server
                // or other sound server the machine may have.
                if (! text.startsWith ("HOME=") && ! text.startsWith ("STILLWAVE_PRESETS_DIR=")
                    && ! text.startsWith ("XDG_CONFIG_HOME=") && ! text.startsWith ("JACK_DEFAULT_SERVER=")
                    && ! text.startsWith ("PULSE_SERVER=") && ! text.startsWith ("PIPEWIRE_REMOTE="))
                    variables.push_back (*entry);
            }

            variables.push_back ("HOME=" + home.getFullPathName().toStdString());
            variables.push_back ("JACK_DEFAULT_SERVER="
                                 + (jackServer.empty() ? "stillwave-test-no-server-" + std::to_string (::getpid()) : jackServer));
            variables.push_back ("PULSE_SERVER=unix:" + home.getChildFile ("no-pulse").getFullPathName().toStdString());
            variables.push_back ("PIPEWIRE_REMOTE=stillwave-test-no-server");
            variables.push_back ("GSETTINGS_BACKEND=memory");

            std::vector<char*> environment;

            for (auto& variable : variables)
                environment.push_back (variable.data());

            environment.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, stdoutFile().getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, stderrFile().getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0644);

            std::string program (STILLWAVE_STANDALONE_PATH);
            char* arguments[] = { program.data(), nullptr };

            if (posix_spawn (&pid, program.c_str(), &actions, nullptr, arguments, environment.data()) != 0)
                pid = -1;

            posix_spawn_file_actions_destroy (&actions);
        }

        ~StandaloneProcess()
        {
            if (pid > 0 && ! exitStatus.has_value())
            {
                ::kill (pid, SIGKILL);
                ::waitpid (pid, nullptr, 0);
            }
        }

        StandaloneProcess (const StandaloneProcess&) = delete;
        StandaloneProcess& operator= (const StandaloneProcess&) = delete;

        pid_t getPid() const noexcept { return pid; }

        bool hasEnded()
        {
            if (exitStatus.has_value())
                return true;

            int status = 0;

            if (::waitpid (pid, &status, WNOHANG) != pid)
                return false;

            exitStatus = status;
            return true;
        }

        std::optional<int> getExitStatus() const { return exitStatus; }

        juce::File stdoutFile() const { return home.getChildFile ("stdout.txt"); }
        juce::File stderrFile() const { return home.getChildFile ("stderr.txt"); }

    private:
        juce::File home;
        pid_t pid = -1;
        std::optional<int> exitStatus;
    };

    /** The virtual display, seen from outside the application as a desktop sees it. */
    class Desktop
    {
    public:
        Desktop() : display (XOpenDisplay (nullptr))
        {
            // A window that goes away between two requests must not end the test process, as
            // Xlib's default handler would.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        }

        ~Desktop()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Desktop (const Desktop&) = delete;
        Desktop& operator= (const Desktop&) = delete;

        bool isOpen() const noexcept { return display != nullptr; }

        /** The process's mapped top-level window, if it has one. */
        std::optional<Window> findWindowOf (pid_t pid) const
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            std::optional<Window> found;

            if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
                return found;

            for (unsigned int i = 0; i < count && ! found.has_value(); ++i)
            {
                XWindowAttributes attributes {};

                if (XGetWindowAttributes (display, children[i], &attributes) != 0
                    && attributes.map_state == IsViewable && processOf (children[i]) == pid)
                    found = children[i];
            }

            if (children != nullptr)
                XFree (children);

            return found;
        }

        juce::Rectangle<int> boundsOf (Window window) const
        {
            XWindowAttributes attributes {};
            XGetWindowAttributes (display, window, &attributes);
            return { attributes.x, attributes.y, attributes.width, attributes.height };
        }

        juce::String titleOf (Window window) const
        {
            // The framework names its windows in UTF-8, which XFetchName does not return.
            XTextProperty name {};
            juce::String title;

            if (XGetWMName (display, window, &name) != 0 && name.value != nullptr)
            {
                title = juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), static_cast<int> (name.nitems));
                XFree (name.value);
            }

            return title;
        }

        /** The window's pixels as the server holds them, as 0xRRGGBB values. */
        std::vector<juce::uint32> pixelsOf (Window window) const
        {
            const auto bounds = boundsOf (window);
            std::vector<juce::uint32> pixels;

            if (auto* image = XGetImage (display, window, 0, 0, static_cast<unsigned int> (bounds.getWidth()),
                                         static_cast<unsigned int> (bounds.getHeight()), AllPlanes, ZPixmap))
            {
                for (int y = 0; y < bounds.getHeight(); ++y)
                    for (int x = 0; x < bounds.getWidth(); ++x)
                        pixels.push_back (static_cast<juce::uint32> (XGetPixel (image, x, y)) & 0xffffffu);

                XDestroyImage (image);
            }

            return pixels;
        }

        /** Other tests open windows on the same display at its top left: this one goes to the
            bottom right, on top, so that its own pixels are the ones read back. */
        void moveClearOfOthers (Window window) const
        {
            const auto bounds = boundsOf (window);
            const auto* screen = DefaultScreenOfDisplay (display);
            XMoveWindow (display, window, std::max (0, WidthOfScreen (screen) - bounds.getWidth() - 8),
                         std::max (0, HeightOfScreen (screen) - bounds.getHeight() - 8));
            XRaiseWindow (display, window);
            XFlush (display);
        }

        /** What a window manager sends when the user clicks the window's close button. */
        void askToClose (Window window) const
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, window, False, NoEventMask, &event);
            XFlush (display);
        }

    private:
        pid_t processOf (Window window) const
        {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;
            pid_t pid = -1;

            const auto status = XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False,
                                                    XA_CARDINAL, &type, &format, &items, &remaining, &data);

            if (status == Success && data != nullptr)
            {
                if (items == 1 && format == 32)
                    pid = static_cast<pid_t> (*reinterpret_cast<unsigned long*> (data));

                XFree (data);
            }

            return pid;
        }

        Display* display;
    };

    class TemporaryHome
    {
    public:
        TemporaryHome() { folder.createDirectory(); }
        ~TemporaryHome() { folder.deleteRecursively(); }

        TemporaryHome (const TemporaryHome&) = delete;
        TemporaryHome& operator= (const TemporaryHome&) = delete;

        const juce::File folder = juce::File::createTempFile ("_stillwave_standalone_home");
    };
}
