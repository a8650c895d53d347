/*
 * Starts the helper with posix_spawn, its standard output on a close-on-exec pipe, then reads that
 * pipe until end of file, the deadline or the size limit, and reaps the child in every case where
 * it started. SpawnSettings holds the spawn's file actions and attributes for the single call,
 * collect decides whether the run stopped early, and runChildProcess then kills the child if so,
 * waits for it and turns the cause or its wait status into a ChildProcessFailure whose description
 * names the program.
 */
#include "base/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Passed to posix_spawn, so the child gets this process's environment.
extern char** environ;

namespace tarnwick {
namespace {

using Kind = ChildProcessFailure::Kind;

// The description reads as one sentence: with what "wrote too much" and program /opt/h, it is "The
// helper program /opt/h wrote too much".
ChildProcessFailure failure(Kind kind, int code, const std::filesystem::path& program, const std::string& what) {
    return {kind, code, "The helper program " + program.string() + " " + what};
}

// strsignal is not safe on threads; the abbreviation is a constant.
std::string signalName(int signal) {
    // An abbreviation "SEGV" becomes "SIGSEGV"; a number without an abbreviation is given as its
    // digits.
    const char* name = sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : std::to_string(signal);
}

// The spawn's settings, released whatever way the start ends.
class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // The child's standard output is the pipe's writing end, its standard
    // input empty, and every other descriptor but standard error closed (a
    // descriptor another thread opened without close-on-exec would
    // otherwise leak into it). Signals start at their defaults, unblocked:
    // the programs block or catch some for their own threads.
    int set(int output) {
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        // The actions run in this order in the child: output is copied to descriptor 1 before
        // closefrom removes every descriptor from 3 up, the pipe's original ends included.
        if (int rc = posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO)) return rc;
        if (int rc = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0)) return rc;
        if (int rc = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1)) return rc;
        if (int rc = posix_spawnattr_setsigmask(&attributes, &none)) return rc;
        if (int rc = posix_spawnattr_setsigdefault(&attributes, &all)) return rc;
        // Without these flags posix_spawn ignores the mask and the default set given above.
        return posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Reads the pipe to its end, the deadline or the size limit.
std::optional<Kind> collect(int fd, const ChildProcessRun& run, std::string& output) {
    // One deadline for the whole read: every wakeup or interrupted poll measures what is left
    // against it.
    const auto deadline = std::chrono::steady_clock::now() + run.timeLimit;
    char buffer[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Kind::TimedOut;
        pollfd p{fd, POLLIN, 0};
        // poll takes an int timeout, so a long limit is capped at 1<<30 ms; the default 60000 ms
        // passes unchanged.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1 << 30)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Kind::TimedOut;
        if (ready == 0) continue;  // the deadline is checked at the top
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 is end of file: every holder of the writing end, the child included, has
        // closed it.
        if (n <= 0) return std::nullopt;
        // Checked before appending, so output never exceeds maxOutput: with maxOutput 100, 90 held
        // and 20 read, TooMuchOutput returns with the 90 kept.
        if (output.size() + static_cast<std::size_t>(n) > run.maxOutput) return Kind::TooMuchOutput;
        output.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::optional<ChildProcessFailure> runChildProcess(const ChildProcessRun& run, std::string& output) {
    output.clear();
    std::string program = run.program.string();
    // posix_spawn wants non-const char*, so argv points into local copies of the program and
    // arguments, argv[0] being the program path and a nullptr closing the list.
    std::vector<char*> argv{program.data()};
    std::vector<std::string> arguments = run.arguments;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both ends out of programs other threads start; the child still gets its
    // output because dup2 clears that flag on descriptor 1.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        const int err = errno;
        return failure(Kind::NotStarted, err, run.program, std::string("could not be started: ") + std::strerror(err));
    }
    pid_t pid = -1;
    int rc = 0;
    {
        // The settings are released right after the spawn; the parent then closes its writing end
        // whatever the result, since while it held that end the read would never see end of file.
        SpawnSettings settings;
        rc = settings.set(fds[1]);
        if (rc == 0)
            rc = ::posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv.data(), environ);
    }
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return failure(Kind::NotStarted, rc, run.program, std::string("could not be started: ") + std::strerror(rc));
    }

    const std::optional<Kind> stopped = collect(fds[0], run, output);
    ::close(fds[0]);
    // Only a run stopped early is killed; otherwise the child closed its output and waitpid waits
    // for it to end.
    if (stopped) ::kill(pid, SIGKILL);
    int status = 0;
    // Retried on interruption so the child is always reaped and leaves no zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The cause found while reading wins over the wait status, so a child killed here is reported
    // as TimedOut or TooMuchOutput, not Signalled; a limit of 60000 ms reads "60 seconds".
    if (stopped == Kind::TimedOut)
        return failure(Kind::TimedOut, 0, run.program,
                       "did not finish within " + std::to_string(run.timeLimit.count() / 1000) + " seconds");
    if (stopped == Kind::TooMuchOutput) return failure(Kind::TooMuchOutput, 0, run.program, "wrote too much");
    if (WIFSIGNALED(status))
        return failure(Kind::Signalled, WTERMSIG(status), run.program,
                       "ended by signal " + signalName(WTERMSIG(status)));
    // An exit with status 3 gives ExitStatus with code 3; status 0 falls through to success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failure(Kind::ExitStatus, WEXITSTATUS(status), run.program,
                       "ended with status " + std::to_string(WEXITSTATUS(status)));
    return std::nullopt;
}

}  // namespace tarnwick
