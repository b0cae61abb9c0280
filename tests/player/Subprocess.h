#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

/** A program of the session (the X server, the window manager, the application) started with an
    environment and output files of its own, and stopped, by its process id, when the object goes.
*/
class Subprocess
{
public:
    struct Options
    {
        /** The program's path first, then its arguments. */
        std::vector<std::string> arguments;

        /** Variables set on top of this process's environment. */
        std::vector<std::pair<std::string, std::string>> environment;

        /** Where standard output and standard error go; empty means nowhere. */
        std::string outputPath;
        std::string errorPath;

        /** A descriptor of ours that the program inherits under the same number, -1 for none. */
        int inheritedDescriptor = -1;
    };

    explicit Subprocess (const Options& options);
    ~Subprocess();

    /** False when the program could not be started at all. */
    bool wasStarted() const noexcept { return pid > 0; }

    bool isRunning();

    /** Waits for the program to end by itself; answers its wait status, or nothing when it was
        still running when the time ran out. */
    std::optional<int> waitForExit (int timeoutMs);

    /** Ends the program: politely first, then for sure. */
    void stop();

private:
    pid_t pid = -1;
    std::optional<int> exitStatus;

    Subprocess (const Subprocess&) = delete;
    Subprocess& operator= (const Subprocess&) = delete;
};
