// A helper process: its standard output comes back when it ends well, and
// every other end (a status, a signal, the time limit, too much output, no
// program) is a failure that says which.
#include "base/ChildProcess.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

using Kind = ChildProcessFailure::Kind;
using namespace std::chrono_literals;

// sh -c takes the script, and any further arguments become $0, $1 and so on.
ChildProcessRun shell(const std::string& script) {
    return {"/bin/sh", {"-c", script}};
}

TEST(ChildProcess, HandsBackTheStandardOutput) {
    std::string output;
    // printf puts a NUL between one and two, cat copies the child's standard input, and $# counts
    // the arguments after $0. The expected 3 + 1 + 3 + 2 = 9 bytes show an empty input, no extra
    // arguments, and the NUL kept.
    const auto failure = runChildProcess(shell("printf 'one\\0two'; cat; printf \" $#\""), output);
    ASSERT_FALSE(failure) << failure->description;
    EXPECT_EQ(output, std::string("one\0two 0", 9)) << "the input is not empty, or bytes were lost";
}

TEST(ChildProcess, ArgumentsArriveAsTheyStand) {
    std::string output;
    ChildProcessRun run = shell("printf '%s|' \"$@\"");
    // "name" becomes $0 and is not printed. The blank, the lone byte 0xE9 and the dash-led
    // argument must arrive unchanged.
    run.arguments.insert(run.arguments.end(), {"name", "with blank", "caf\xE9", "-x"});
    ASSERT_FALSE(runChildProcess(run, output));
    EXPECT_EQ(output, "with blank|caf\xE9|-x|");
}

struct FailureCase {
    const char* name;
    ChildProcessRun run;
    Kind kind;
    // The expected code: the exit status, the signal number or errno, and 0 for a time or size
    // limit.
    int code;
};

class ChildProcessFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ChildProcessFails, SaysHowTheProcessEnded) {
    const FailureCase& c = GetParam();
    std::string output;
    const auto failure = runChildProcess(c.run, output);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, c.kind) << failure->description;
    EXPECT_EQ(failure->code, c.code) << failure->description;
    // The description must name the program that was run.
    EXPECT_NE(failure->description.find(c.run.program.string()), std::string::npos) << failure->description;
}

ChildProcessRun limited(ChildProcessRun run, std::chrono::milliseconds time, std::size_t output) {
    run.timeLimit = time;
    run.maxOutput = output;
    return run;
}

// exec lets sleep replace the shell, so only the time limit can end it. yes writes without end, so
// the 100000-byte limit is reached long before 60 seconds. A missing program gives ENOENT.
INSTANTIATE_TEST_SUITE_P(
    Ends, ChildProcessFails,
    ::testing::Values(FailureCase{"ExitStatus", shell("printf partial; exit 3"), Kind::ExitStatus, 3},
                      FailureCase{"Crash", shell("kill -SEGV $$"), Kind::Signalled, SIGSEGV},
                      FailureCase{"Hang", limited(shell("exec sleep 30"), 200ms, 1024), Kind::TimedOut, 0},
                      FailureCase{"HangAfterWriting", limited(shell("printf x; exec sleep 30"), 200ms, 1024),
                                  Kind::TimedOut, 0},
                      FailureCase{"TooMuchOutput", limited(shell("exec yes"), 60s, 100000), Kind::TooMuchOutput, 0},
                      FailureCase{"NoProgram", {"/nonexistent/helper", {}}, Kind::NotStarted, ENOENT}),
    [](const auto& info) { return std::string(info.param.name); });

// The child holds no descriptor of this process but the standard three,
// even one opened without close-on-exec.
TEST(ChildProcess, InheritsNoOtherDescriptor) {
    // Opened without O_CLOEXEC. Being 3 or higher, it is not one of the standard three.
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 3);
    std::string output;
    const auto failure = runChildProcess(
        shell("if [ -e /proc/self/fd/" + std::to_string(fd) + " ]; then echo open; else echo closed; fi"), output);
    ::close(fd);
    ASSERT_FALSE(failure) << failure->description;
    EXPECT_EQ(output, "closed\n");
}

// A signal this thread blocks is not blocked in the child.
TEST(ChildProcess, SignalsStartUnblocked) {
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // SIGTERM is blocked in this thread, and the old mask is restored before any assertion. The
    // child must still die of SIGTERM rather than print survived.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &term, &old), 0);
    std::string output;
    const auto failure = runChildProcess(shell("kill -TERM $$; sleep 5; echo survived"), output);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, Kind::Signalled);
    EXPECT_EQ(failure->code, SIGTERM);
}

}  // namespace
}  // namespace tarnwick
