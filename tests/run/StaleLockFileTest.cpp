// Lock files left by killed runs: a later run that meets one clears it, and
// only that kind — never another program's lock file, live or not.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "base/Utf.h"
#include "office/OfficeConverter.h"
#include "run/DocumentHold.h"
#include "run/LockFileRecord.h"
#include "run/OwnerFiles.h"
#include "support/NoUserOffice.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::readFile;
using testing::TempFolder;

struct LeftoverCase {
    const char* what;
    std::string host;
    std::string profile;
    bool removed;
};

class LockFileLeftovers : public ::testing::TestWithParam<LeftoverCase> {};

// pid 0x7FFFFFF0 is never a live process.
TEST_P(LockFileLeftovers, OnlyOurOwnDeadLockFilesAreRemoved) {
    const testing::NoUserOffice noUserOffice;
    const LeftoverCase& c = GetParam();
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("a.docx", "x");
    const std::string record = formatLockFileRecord({"Someone", currentLogin(), c.host, "01.01.2024 00:00", c.profile});
    const auto lock = dir.write(".~lock.a.docx#", record);
    (void)ownerFileOf(dir.u16("a.docx"));
    if (c.removed) {
        EXPECT_FALSE(std::filesystem::exists(lock)) << c.what;
    } else {
        EXPECT_EQ(readFile(lock), record) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockFileLeftovers,
    ::testing::Values(LeftoverCase{"killed run here", currentHost(), "tarnwick-run:2147483632", true},
                      LeftoverCase{"run alive", currentHost(), "tarnwick-run:" + std::to_string(getpid()), false},
                      LeftoverCase{"run on another host", currentHost() + "x", "tarnwick-run:2147483632", false},
                      LeftoverCase{"office gone, here", currentHost(), "file:///tmp/profile", false},
                      LeftoverCase{"office on another host", currentHost() + "x", "file:///p", false}));

// A leftover of another program does not hold the document, and the hold
// that edits it leaves that file as it found it.
TEST(LockFileLeftovers, AnotherProgramsDeadLockFileIsKeptWhileTheDocumentIsHeld) {
    const testing::NoUserOffice noUserOffice;
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("a.docx", "x");
    const std::string record =
        formatLockFileRecord({"Someone", currentLogin(), currentHost(), "01.01.2024 00:00", "file:///tmp/profile"});
    const auto lock = dir.write(".~lock.a.docx#", record);
    {
        DocumentHold hold = DocumentHold::take(dir.u16("a.docx"), false);
        EXPECT_TRUE(hold.held()) << text::toUtf8(hold.reason());
    }
    EXPECT_EQ(readFile(lock), record);
}

// A stand-in named like the office, started from the folder given: it runs
// until killed.
class StandInOffice {
public:
    explicit StandInOffice(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        const auto office = folder / "soffice.bin";
        std::filesystem::copy_file("/bin/sleep", office);
        mPid = ::fork();
        if (mPid == 0) {
            ::execl(office.c_str(), office.c_str(), "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Until the stand-in has replaced the forked copy of this test, its name is not yet the office's.
        for (int i = 0; i < 200 && mPid > 0; ++i) {
            std::ifstream comm("/proc/" + std::to_string(mPid) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "soffice.bin") break;
            ::usleep(10000);
        }
    }
    ~StandInOffice() {
        if (mPid <= 0) return;
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    pid_t pid() const { return mPid; }

private:
    pid_t mPid = -1;
};

// The office this program starts for documents in older formats holds no
// user's document, so it keeps no other program's dead lock file alive; a
// LibreOffice of the user's own does. Here stand-ins named like the office:
// one started from a private folder of ours (the real one names its profile
// there), one from elsewhere. Asked about these processes alone, the answer
// holds whatever else runs on the machine.
TEST(LockFileLeftovers, OurOwnOfficeDoesNotKeepAnotherProgramsLockFileAlive) {
    TempFolder dir;
    const StandInOffice ours(dir / (std::string(office::kPrivateFolderPrefix) + "x"));
    const StandInOffice users(dir / "user");
    ASSERT_GT(ours.pid(), 0);
    ASSERT_GT(users.pid(), 0);
    EXPECT_FALSE(isUserOfficeProcess(ours.pid()));
    EXPECT_TRUE(isUserOfficeProcess(users.pid()));

    const LockFileRecord record{"Someone", currentLogin(), currentHost(), "", "file:///tmp/profile"};
    auto saved = setUserOfficeCheck([&] { return isUserOfficeProcess(ours.pid()); });
    EXPECT_TRUE(isStaleLockFileRecord(record));
    setUserOfficeCheck([&] { return isUserOfficeProcess(users.pid()); });
    EXPECT_FALSE(isStaleLockFileRecord(record));
    setUserOfficeCheck(std::move(saved));
}

}  // namespace
}  // namespace tarnwick
