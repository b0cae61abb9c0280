/*
 * Starts and stops a private jackd process with the dummy backend, under a name built from the
 * process id and a tag. start() spawns the process with its output going to a temporary log file,
 * then polls with a probe client until the server answers, the child exits, or 20 seconds pass.
 * stop() sends SIGTERM and waits, escalating to SIGKILL after the same limit. pid is -1 whenever
 * no child is held, which lets the destructor call stop() after an explicit stop.
 */
#include "standalone/JackTestServer.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    // Serves both as the wait for a new server to answer and as the grace period before SIGKILL.
    constexpr auto answerLimit = std::chrono::seconds (20);

    void ignoreMessage (const char*) {}
}

// The pid keeps names distinct across processes; servers within one process need distinct tags.
JackTestServer::JackTestServer (const std::string& tag, int periodFrames)
    : name ("stillwave-test-" + std::to_string (::getpid()) + "-" + tag),
      period (periodFrames),
      log (juce::File::createTempFile ("_stillwave_jackd.log"))
{
    // The probes below would otherwise fill the test's output while the server comes and goes.
    jack_set_error_function (ignoreMessage);
    jack_set_info_function (ignoreMessage);
}

JackTestServer::~JackTestServer()
{
    stop();
    log.deleteFile();
}

bool JackTestServer::start()
{
    // Synchronous: each cycle waits for every client, as a real card's cycle would on a machine
    // with time to spare; a test machine busy with other work then slows the cycles down instead
    // of leaving a late client's buffers out.
    std::vector<std::string> arguments { "jackd", "--name", name, "--no-realtime", "--sync", "--timeout", "2000", "-d", "dummy",
                                         "-r", std::to_string (sampleRate), "-p", std::to_string (period),
                                         "-C", "2", "-P", "2" };
    // posix_spawn takes mutable, null-terminated char pointers, so argv points into the strings in
    // arguments, which must outlive the spawn call.
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    // No device reservation through the session bus: the dummy backend holds no device.
    std::vector<std::string> variables;

    // A prefix test drops any inherited JACK_NO_AUDIO_RESERVATION, so the appended one is the only
    // copy the child sees.
    for (auto** entry = environ; *entry != nullptr; ++entry)
        if (std::string (*entry).rfind ("JACK_NO_AUDIO_RESERVATION=", 0) != 0)
            variables.emplace_back (*entry);

    variables.emplace_back ("JACK_NO_AUDIO_RESERVATION=1");
    std::vector<char*> environment;

    for (auto& variable : variables)
        environment.push_back (variable.data());

    environment.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const auto logPath = log.getFullPathName().toStdString();
    // In the child, stdout is opened on the log in append mode and stderr is duplicated onto it,
    // so the log holds both streams.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    pid_t started = -1;
    // posix_spawnp searches PATH for jackd and returns an error number, not -1, on failure.
    const auto spawned = posix_spawnp (&started, "jackd", &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy (&actions);

    if (spawned != 0)
        return false;

    pid = started;
    const auto deadline = std::chrono::steady_clock::now() + answerLimit;

    // Polls every 50 ms. An exited child is reaped and forgotten; after a timeout pid stays set so
    // stop() can still end the process.
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (isRunning())
            return true;

        if (::waitpid (pid, nullptr, WNOHANG) == pid)
        {
            pid = -1;
            return false;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    return false;
}

void JackTestServer::stop()
{
    // pid is 0 or less when start() failed or stop() already ran, so repeated calls do nothing.
    if (pid <= 0)
        return;

    ::kill (pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + answerLimit;

    // Polls every 20 ms; after the deadline, SIGKILL and a blocking waitpid make sure the child is
    // reaped before pid is cleared.
    while (::waitpid (pid, nullptr, WNOHANG) != pid)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    pid = -1;
}

bool JackTestServer::isRunning() const
{
    jack_status_t status {};
    // The server counts as running when a throwaway client can open on it without starting a
    // server; the client is closed at once.
    auto* client = jack_client_open ("stillwave-test-probe", static_cast<jack_options_t> (JackNoStartServer | JackServerName),
                                     &status, name.c_str());

    if (client == nullptr)
        return false;

    jack_client_close (client);
    return true;
}

juce::String JackTestServer::getLog() const
{
    return log.loadFileAsString();
}
