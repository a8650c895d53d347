// A run killed outright (SIGKILL) while LibreOffice converts for it leaves
// no office running and, at the latest after the next run on this host, none
// of its temporary folders: the profile, the copies of documents and
// LibreOffice's own temporary files.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "CliRunner.h"
#include "ListRows.h"
#include "base/ProcessIdentity.h"
#include "office/OfficeConverter.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::CliProcess;
using testing::TempFolder;

const std::filesystem::path kArchive = std::filesystem::path(TARNWICK_SHARED_DIR) / "corpus/legacy/apache-tika";

std::string commandLine(const std::filesystem::path& process) {
    return processFile(static_cast<pid_t>(std::stol(process.filename().string())), "cmdline");
}

// Running processes (not zombies) whose command line holds the text, with
// their command name.
std::vector<std::pair<pid_t, std::string>> processesNaming(const std::string& text) {
    std::vector<std::pair<pid_t, std::string>> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (commandLine(entry.path()).find(text) == std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        std::getline(comm, command);
        found.emplace_back(std::stoi(name), command);
    }
    return found;
}

std::optional<pid_t> waitFor(const std::string& text, const std::string& command, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& [pid, name] : processesNaming(text))
            if (name == command) return pid;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

bool noneLeftSoon(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!processesNaming(text).empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

class OfficeLeftoversTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!office::OfficeConverter::findSoffice({})) GTEST_SKIP() << "LibreOffice is not installed";
        if (!std::filesystem::exists(kArchive / "testWORD_no_format.doc")) GTEST_SKIP() << "no corpus at " << kArchive;
        std::filesystem::create_directories(dir / "docs");
        std::filesystem::create_directories(tmp);
        for (int i = 0; i < 8; ++i) {
            const auto copy = dir / "docs" / ("doc" + std::to_string(i) + ".doc");
            std::filesystem::copy_file(kArchive / "testWORD_no_format.doc", copy);
            std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        }
        dir.write("list.csv", std::string(testing::kHeadings) + testing::listRow("the", "a"));
        // The runs' temporary folder is the test's own: what they leave shows there alone.
        if (const char* was = std::getenv("TMPDIR")) oldTmp = was;
        ::setenv("TMPDIR", tmp.c_str(), 1);
    }
    void TearDown() override {
        if (oldTmp)
            ::setenv("TMPDIR", oldTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    CliProcess startRun(const char* name) {
        std::filesystem::create_directories(dir / name);
        return CliProcess({"--no-progress", "--list", (dir / "list.csv").string(), "--folder", (dir / "docs").string(),
                           "--pattern", "*.doc", "--jobs", "1"},
                          dir / name);
    }

    TempFolder dir;
    std::filesystem::path tmp = dir / "tmp";
    std::optional<std::string> oldTmp;
};

// Killed while its office starts: the helper ends the office and removes the
// private folder at once, without waiting for another run.
TEST_F(OfficeLeftoversTest, AnOfficeDoesNotOutliveARunKilledWhileItStarts) {
    CliProcess run = startRun("killed");
    const auto office = waitFor(tmp.string(), "soffice.bin", 180s);
    run.kill(SIGKILL);
    const auto result = run.wait();
    ASSERT_TRUE(office) << "no office started: " << result.err;
    EXPECT_EQ(result.signal, SIGKILL);
    EXPECT_TRUE(noneLeftSoon(tmp.string())) << "an office or its helper outlived the run";
    EXPECT_EQ(entriesOf(tmp), std::vector<std::string>{}) << "left in the temporary folder";
}

// Killed together with its helper (the OOM killer, kill -9 of both): the
// office and the private folder are left; the next run ends and removes them.
TEST_F(OfficeLeftoversTest, TheNextRunRemovesWhatAKilledRunAndHelperLeft) {
    CliProcess run = startRun("killed");
    const auto office = waitFor(tmp.string(), "soffice.bin", 180s);
    const auto helper = waitFor(tmp.string(), "python3", 1s);
    ::kill(helper.value_or(-1), SIGKILL);
    run.kill(SIGKILL);
    run.wait();
    ASSERT_TRUE(office && helper);
    // Its folder has a moment to show the leftover: the office keeps running and writing there.
    std::this_thread::sleep_for(500ms);
    ASSERT_FALSE(processesNaming(tmp.string()).empty()) << "nothing was left for the next run to remove";
    ASSERT_FALSE(entriesOf(tmp).empty());

    CliProcess next = startRun("next");
    const auto result = next.wait();
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_TRUE(noneLeftSoon(tmp.string())) << "the killed run's office still runs";
    EXPECT_EQ(entriesOf(tmp), std::vector<std::string>{}) << "left in the temporary folder";
}

}  // namespace
}  // namespace tarnwick
