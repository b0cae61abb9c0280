#pragma once

#include "Subprocess.h"

#include <memory>
#include <string>

struct _XDisplay;

/** An X server of the session's own, on whichever display number is free, with a plain window
    manager on it, and this process's connection to it.

    The server picks its display number itself and reports it through a pipe, so sessions that
    run at the same time (ctest in parallel, other engineers' runs) never meet on one display.
*/
class VirtualDisplay
{
public:
    /** dotsPerInch is what the server reports; the window manager and its settings live in home. */
    VirtualDisplay (int width, int height, int dotsPerInch, const std::string& home, const std::string& logFolder);
    ~VirtualDisplay();

    /** False when the server or the window manager did not come up. */
    bool isReady() const noexcept { return connection != nullptr && windowManagerRunning; }

    /** The DISPLAY value for programs that run on it, such as ":7". */
    const std::string& getName() const noexcept { return name; }

    _XDisplay* getConnection() const noexcept { return connection; }

private:
    bool startServer (int width, int height, int dotsPerInch, const std::string& logFolder);
    bool startWindowManager (const std::string& home, const std::string& logFolder);

    std::unique_ptr<Subprocess> server, windowManager;
    std::string name;
    _XDisplay* connection = nullptr;
    bool windowManagerRunning = false;

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;
};
