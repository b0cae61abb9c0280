#include "Subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

extern char** environ;

namespace
{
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

    auto arguments = options.arguments;
    auto environment = mergedEnvironment (options.environment);
    auto argv = pointersTo (arguments);
    auto envp = pointersTo (environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    const auto redirect = [&actions] (const std::string& path, int descriptor)
    {
        posix_spawn_file_actions_addopen (&actions, descriptor, path.empty() ? "/dev/null" : path.c_str(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
    };

    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    redirect (options.outputPath, STDOUT_FILENO);
    redirect (options.errorPath, STDERR_FILENO);

    // The descriptor keeps its number in the child only if it is not closed on exec.
    if (options.inheritedDescriptor >= 0)
        ::fcntl (options.inheritedDescriptor, F_SETFD, 0);

    if (::posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;

    posix_spawn_file_actions_destroy (&actions);

    if (options.inheritedDescriptor >= 0)
        ::fcntl (options.inheritedDescriptor, F_SETFD, FD_CLOEXEC);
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

    if (! waitForExit (5000).has_value())
    {
        ::kill (pid, SIGKILL);
        waitForExit (5000);
    }
}
