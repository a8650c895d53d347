#pragma once
// Runs a helper program in a process of its own and collects what it writes
// to its standard output, within a time limit: work that may crash or hang
// (a library reading a damaged file) costs an error, never the program.
//
//   std::string answer;
//   if (auto failure = runChildProcess({helperProgram("tarnwick-xls-reader"), {path}}, answer))
//       report(failure->description);
//
// The process is started with posix_spawn, never with a fork that goes on
// running this program's code: the programs have threads, and a lock another
// thread holds at a fork (in malloc, the dynamic loader, a library) stays
// locked in the child forever. The child gets an empty standard input, this
// process's standard error and environment, and no other open descriptor.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

struct ChildProcessRun {
    std::filesystem::path program;
    std::vector<std::string> arguments;  // after the program's own name
    std::chrono::milliseconds timeLimit{60000};
    std::size_t maxOutput = std::size_t{1} << 30;  // more is a failure, not memory spent
};

struct ChildProcessFailure {
    enum class Kind {
        NotStarted,  // code: errno
        TimedOut,    // killed at the time limit
        TooMuchOutput,
        Signalled,  // code: the signal that ended it
        ExitStatus  // code: the non-zero exit status
    };
    Kind kind = Kind::NotStarted;
    int code = 0;
    std::string description;
};

// Everything the process wrote to its standard output before it ended with
// status 0; otherwise why it did not (output then holds what it wrote).
std::optional<ChildProcessFailure> runChildProcess(const ChildProcessRun& run, std::string& output);

}  // namespace tarnwick
