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

extern char** environ;

namespace tarnwick::testing {

struct CliResult {
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CliProcess {
public:
    // extraEnv: "NAME=value" entries added to the environment.
    CliProcess(const std::vector<std::string>& args, const std::filesystem::path& outputFolder,
               const std::vector<std::string>& extraEnv = {})
        : mOut(outputFolder / "cli.out"), mErr(outputFolder / "cli.err") {
        std::vector<std::string> all = {TARNWICK_CLI_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, mErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start tarnwick-cli");
    }
    void kill(int sig) { ::kill(mPid, sig); }
    CliResult wait() {
        int status = 0;
        waitpid(mPid, &status, 0);
        CliResult r;
        if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
        r.out = slurp(mOut);
        r.err = slurp(mErr);
        return r;
    }

private:
    pid_t mPid = -1;
    std::filesystem::path mOut, mErr;
};

}  // namespace tarnwick::testing
