/*
 * Starts a program as a child process with standard input from /dev/null, standard output and
 * error sent to files (or /dev/null) and the parent's environment plus extra variables. Everything
 * the child needs is built before the fork, so between fork and exec the child only sets its death
 * signal, redirects descriptors and calls execve, exiting with 127 if that fails. After the fork,
 * waitForExit polls the child's wait status and keeps the first one it reaps. stop sends SIGTERM,
 * then SIGKILL, and the destructor calls it.
 */
#include "Subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace
{
    // An extra variable replaces an inherited one of the same name: an inherited PATH=/bin with an
    // extra PATH=/x gives PATH=/x. Inherited entries without '=' are dropped, and the std::map
    // returns the result sorted by name.
    std::vector<std::string> mergedEnvironment (const std::vector<std::pair<std::string, std::string>>& extra)
    {
        std::map<std::string, std::string> variables;

        for (auto** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text (*entry);
            const auto equals = text.find ('=');

            if (equals != std::string::npos)
                variables[text.substr (0, equals)] = text.substr (equals + 1);
        }

        for (const auto& [name, value] : extra)
            variables[name] = value;

        std::vector<std::string> result;

        for (const auto& [name, value] : variables)
            result.push_back (name + "=" + value);

        return result;
    }

    // The pointers point into the strings' own buffers, so they stay valid only while that vector
    // is neither resized nor destroyed. The closing null is the terminator that execve needs.
    std::vector<char*> pointersTo (std::vector<std::string>& strings)
    {
        std::vector<char*> pointers;

        for (auto& s : strings)
            pointers.push_back (s.data());

        pointers.push_back (nullptr);
        return pointers;
    }
}

Subprocess::Subprocess (const Options& options)
{
    if (options.arguments.empty())
        return;

    // Everything the child needs is prepared before the fork: after it, only calls that are
    // safe between fork and exec.
    auto arguments = options.arguments;
    auto environment = mergedEnvironment (options.environment);
    auto argv = pointersTo (arguments);
    auto envp = pointersTo (environment);
    const auto outputPath = options.outputPath.empty() ? std::string ("/dev/null") : options.outputPath;
    const auto errorPath = options.errorPath.empty() ? std::string ("/dev/null") : options.errorPath;
    const auto parent = ::getpid();

    pid = ::fork();

    if (pid != 0)
        return;

    // A session that dies without its destructor (a crash, a time-out kill) takes its
    // programs with it.
    ::prctl (PR_SET_PDEATHSIG, SIGKILL);

    // If the parent died before prctl ran, the death signal will never come, and getppid no longer
    // matches the pid recorded before the fork.
    if (::getppid() != parent)
        ::_exit (127);

    // If open fails, the descriptor keeps whatever the child inherited.
    const auto redirect = [] (const char* path, int descriptor, int flags) {
        const auto opened = ::open (path, flags, 0644);

        if (opened >= 0 && opened != descriptor)
        {
            ::dup2 (opened, descriptor);
            ::close (opened);
        }
    };

    redirect ("/dev/null", STDIN_FILENO, O_RDONLY);
    redirect (outputPath.c_str(), STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    redirect (errorPath.c_str(), STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);

    // The descriptor keeps its number in the child only if it is not closed on exec.
    if (options.inheritedDescriptor >= 0)
        ::fcntl (options.inheritedDescriptor, F_SETFD, 0);

    ::execve (argv[0], argv.data(), envp.data());
    ::_exit (127);
}

Subprocess::~Subprocess()
{
    stop();
}

bool Subprocess::isRunning()
{
    return wasStarted() && ! waitForExit (0).has_value();
}

std::optional<int> Subprocess::waitForExit (int timeoutMs)
{
    if (exitStatus.has_value() || ! wasStarted())
        return exitStatus;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        int status = 0;

        // WNOHANG makes this a poll. With a zero timeout it is checked exactly once, and otherwise
        // every 10 ms until the deadline.
        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            exitStatus = status;
            return exitStatus;
        }

        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

void Subprocess::stop()
{
    if (! isRunning())
        return;

    ::kill (pid, SIGTERM);

    // The second wait reaps the child after SIGKILL, so a status is recorded.
    if (! waitForExit (5000).has_value())
    {
        ::kill (pid, SIGKILL);
        waitForExit (5000);
    }
}
