// A process's /proc entry reads as what the kernel says, and as nothing once
// the process has ended, never as an exception.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/ProcessIdentity.h"

namespace tarnwick {
namespace {

TEST(ProcessFile, ReadsALivingProcessAndNothingOfAnEndedOne) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    EXPECT_NE(processFile(::getpid(), "cmdline").find("test_base"), std::string::npos);
    EXPECT_FALSE(processFile(child, "comm").empty());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(processFile(child, "cmdline"), "");
    EXPECT_EQ(processFile(child, "comm"), "");
}

}  // namespace
}  // namespace tarnwick
