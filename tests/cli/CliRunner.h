/*
 * Starts the tarnwick-cli binary at TARNWICK_CLI_PATH as a child process through posix_spawn, with
 * standard input from /dev/null, standard error written to a file, and standard output sent to a
 * file, to /dev/full, or closed. The caller builds a CliProcess, may poll finished() or send
 * signals with kill(), and then calls wait(), which reaps the child, killing it past a time limit,
 * and reads both output files into a CliResult. The output files are cli.out and cli.err in the
 * given folder, so two processes sharing a folder overwrite each other's output.
 */
#pragma once
// Runs tarnwick-cli as a child process with its output in files.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// posix_spawn takes the environment explicitly; passing environ gives the child the test's
// environment, including ScopedEnv changes.
extern char** environ;

namespace tarnwick::testing {

struct CliResult {
    // Stays -1 unless the child exited normally.
    int exitCode = -1;
    // Stays 0 unless a signal ended the child.
    int signal = 0;
    bool timedOut = false;  // killed by the test after waiting too long
    std::string out;
    std::string err;
};

// If the file cannot be opened, this returns an empty string.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where the child's standard output goes.
enum class Stdout { File, DevFull, Closed };

class CliProcess {
public:
    CliProcess(const std::vector<std::string>& args, const std::filesystem::path& outputFolder,
               Stdout stdoutTarget = Stdout::File)
        : mOut(outputFolder / "cli.out"), mErr(outputFolder / "cli.err") {
        // argv points into the strings in all, which must stay alive until posix_spawn has
        // returned.
        std::vector<std::string> all = {TARNWICK_CLI_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is /dev/null, so a read by the child ends at once instead of waiting.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        switch (stdoutTarget) {
            case Stdout::File:
                posix_spawn_file_actions_addopen(&actions, 1, mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                break;
            case Stdout::DevFull:
                // Writes to /dev/full fail with ENOSPC, which tests how the child handles an
                // output error.
                posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
                break;
            case Stdout::Closed:
                // The child starts with descriptor 1 closed.
                posix_spawn_file_actions_addclose(&actions, 1);
                break;
        }
        posix_spawn_file_actions_addopen(&actions, 2, mErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start tarnwick-cli");
    }
    void kill(int sig) { ::kill(mPid, sig); }
    bool finished() {
        // Polls without blocking; after reaping, mReaped stops a second waitpid on a pid that may
        // have been reused.
        if (!mReaped && waitpid(mPid, &mStatus, WNOHANG) == mPid) mReaped = true;
        return mReaped;
    }
    // Waits; a run still going after limit is killed, so that a hang fails
    // the test instead of stopping the suite.
    CliResult wait(std::chrono::milliseconds limit = std::chrono::minutes(5)) {
        CliResult r;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Polls every 10 ms until the child is reaped or the deadline passes.
        while (!finished() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!mReaped) {
            r.timedOut = true;
            ::kill(mPid, SIGKILL);
            // After SIGKILL, a blocking wait reaps the child, so mStatus then records the signal.
            waitpid(mPid, &mStatus, 0);
            mReaped = true;
        }
        if (WIFEXITED(mStatus)) r.exitCode = WEXITSTATUS(mStatus);
        if (WIFSIGNALED(mStatus)) r.signal = WTERMSIG(mStatus);
        // The files are read only after the child has ended, so the output is complete.
        r.out = slurp(mOut);
        r.err = slurp(mErr);
        return r;
    }
    // Reads standard error as it stands so far, without waiting; the child may still be running.
    std::string errorOutput() const { return slurp(mErr); }

private:
    pid_t mPid = -1;
    int mStatus = 0;
    bool mReaped = false;
    std::filesystem::path mOut, mErr;
};

}  // namespace tarnwick::testing
