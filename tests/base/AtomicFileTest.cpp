/*
 * Tests replaceFileAtomically, TemporaryFile and the handling of leftover temporary files in a
 * real folder. Each test creates a TempFolder, arranges files, links or ownership, runs the call,
 * and checks the folder listing through namesIn. Any temporary file left behind then shows up as
 * an extra name. deadPid and tempName build names in the temporary pattern for ended processes, of
 * this host or another, so the tests can check what removeStaleTemporaryFiles removes and what it
 * keeps.
 */
#include "base/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <set>
#include <string>

#include "base/DeferredFolderSync.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// A set, so the comparison ignores directory order.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    // 07777 keeps the permission bits along with setuid, setgid and sticky, and drops the file
    // type bits.
    return st.st_mode & 07777;
}

std::string ourHost() {
    // The buffer is zeroed and one byte longer than the call may fill, so the name is always
    // terminated even when cut short.
    char buf[HOST_NAME_MAX + 1] = {};
    ::gethostname(buf, sizeof buf - 1);
    return buf;
}

// A process id that no process holds: a child that has ended and been reaped.
pid_t deadPid() {
    // The child exits at once. Reaping it with waitpid frees its id, which then belongs to no
    // process until the system hands it out again.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::string tempName(const std::string& host, pid_t pid) {
    // Six characters follow the process id, like the accepted name in the parsing test; a name
    // with seven is rejected there.
    return ".~tw." + host + "." + std::to_string(pid) + ".a1B2c3.tmp";
}

TEST(ReplaceFileAtomically, FollowsALinkAndKeepsTheTargetsModeAndTheLink) {
    TempFolder dir;
    writeFile(dir / "real.txt", "old content that is longer");
    ::chmod((dir / "real.txt").c_str(), 0604);
    std::filesystem::create_symlink("real.txt", dir / "link.txt");

    // replaceFileAtomically returns an error code that is false on success.
    ASSERT_FALSE(replaceFileAtomically(dir / "link.txt", "new"));

    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_EQ(readFile(dir / "real.txt"), "new");
    EXPECT_EQ(modeOf(dir / "real.txt"), 0604u);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"link.txt", "real.txt"}));
}

TEST(ReplaceFileAtomically, ANewFileGetsTheUsualMode) {
    TempFolder dir;
    // With umask 022 a new file gets 0666 & ~022 = 0644. The old mask is restored before any
    // assertion can return early.
    const mode_t mask = ::umask(022);
    const auto ec = replaceFileAtomically(dir / "new.txt", "bytes");
    ::umask(mask);
    ASSERT_FALSE(ec);
    EXPECT_EQ(readFile(dir / "new.txt"), "bytes");
    EXPECT_EQ(modeOf(dir / "new.txt"), 0644u);
}

TEST(ReplaceFileAtomically, KeepsTheOwnerOfAFileAnotherAccountOwns) {
    // Giving a file to ids 4242 and 4343 needs the superuser, so the test is skipped for other
    // accounts.
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file away";
    TempFolder dir;
    writeFile(dir / "theirs.txt", "old");
    ASSERT_EQ(::chown((dir / "theirs.txt").c_str(), 4242, 4343), 0);
    ::chmod((dir / "theirs.txt").c_str(), 0640);

    ASSERT_FALSE(replaceFileAtomically(dir / "theirs.txt", "new"));

    struct stat st {};
    ASSERT_EQ(::stat((dir / "theirs.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(dir / "theirs.txt"), "new");
}

TEST(ReplaceFileAtomically, ACollectedFolderIsListedOnceAndFlushedOnce) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    writeFile(dir / "b" / "z.txt", "old");
    // Collects the folders to flush instead of flushing each one after its file.
    DeferredFolderSync folders;
    for (const char* name : {"a/x.txt", "a/y.txt", "b/z.txt"})
        ASSERT_FALSE(replaceFileAtomically(dir / name, name, &folders));

    // Replaced at once: only the flush of the folders waits.
    EXPECT_EQ(readFile(dir / "b" / "z.txt"), "b/z.txt");
    EXPECT_EQ(namesIn(dir / "a"), (std::set<std::string>{"x.txt", "y.txt"}));
    // Folder a holds two replaced files but is listed once, in the order first met.
    EXPECT_EQ(folders.pending(), (std::vector<std::filesystem::path>{dir / "a", dir / "b"}));
    // flush reports how many folders it flushed and empties the list, so a second flush reports 0.
    EXPECT_EQ(folders.flush(), 2u);
    EXPECT_TRUE(folders.pending().empty());
    EXPECT_EQ(folders.flush(), 0u);
}

TEST(ReplaceFileAtomically, AFailureLeavesTheTargetAndNoTemporaryFile) {
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> prepare;
        FileWriter write;
    };
    // A writer that succeeds, for the cases whose failure must come from elsewhere.
    const auto writeOk = [](int fd) { return writeAll(fd, "replacement"); };
    const Case cases[] = {
        {"the write fails half-way", [](const TempFolder& dir) { writeFile(dir / "target", "original"); },
         [](int fd) {
             (void)writeAll(fd, "half");
             // Writes part of the content before reporting a full disk, so the partial bytes must
             // not reach the target.
             return std::make_error_code(std::errc::no_space_on_device);
         }},
        {"the rename fails (a folder holds the name)",
         [](const TempFolder& dir) { std::filesystem::create_directories(dir / "target" / "inside"); }, writeOk},
        {"the links form a loop",
         [](const TempFolder& dir) {
             std::filesystem::create_symlink("other", dir / "target");
             std::filesystem::create_symlink("target", dir / "other");
         },
         writeOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        c.prepare(dir);
        const auto before = namesIn(dir.path());
        // A non-zero error code is the failure each case expects.
        EXPECT_TRUE(replaceFileAtomically(dir / "target", c.write));
        // The listing must match the one taken before the call, so no temporary file may remain.
        EXPECT_EQ(namesIn(dir.path()), before);
        // The error_code overload does not throw, as the throwing overload would on the loop of
        // links. In the folder and loop cases the target is not a regular file, so the content
        // check is skipped.
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir / "target", ec)) {
            EXPECT_EQ(readFile(dir / "target"), "original");
        }
    }
}

TEST(TemporaryFile, IsReplacedOnlyOnCommitAndRemovedOtherwise) {
    TempFolder dir;
    writeFile(dir / "list.csv", "old");
    {
        // Destroyed at the end of this block without commit, which must remove its file and leave
        // list.csv alone.
        TemporaryFile tmp(dir / "list.csv");
        ASSERT_FALSE(tmp.create());
        // The temporary file lives in the target's own folder, and its name parses as a temporary
        // name.
        EXPECT_EQ(tmp.path().parent_path(), dir.path());
        EXPECT_TRUE(parseTemporaryFileName(tmp.path().filename().string()));
        writeFile(tmp.path(), "abandoned");
    }
    EXPECT_EQ(readFile(dir / "list.csv"), "old");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"list.csv"});

    TemporaryFile tmp(dir / "list.csv");
    ASSERT_FALSE(tmp.create());
    writeFile(tmp.path(), "new");
    ASSERT_FALSE(tmp.commit());
    EXPECT_EQ(readFile(dir / "list.csv"), "new");
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"list.csv"});
}

TEST(TemporaryFileNames, CarryHostAndProcessAndNothingElseMatches) {
    std::string host;
    pid_t pid = 0;
    // The host keeps its dots; the process id and the random tail are the last fields before .tmp.
    ASSERT_TRUE(parseTemporaryFileName(".~tw.build.example.org.4242.Zx9Yq1.tmp", &host, &pid));
    EXPECT_EQ(host, "build.example.org");
    EXPECT_EQ(pid, 4242);
    // Rejected in turn: no random tail, a non-numeric id, an empty host, no leading dot, a .bak
    // ending, no dot after tw, and a seven-character tail.
    for (const char* other :
         {".~tw.host.4242.tmp", ".~tw.host.42x.abcdef.tmp", ".~tw..4242.abcdef.tmp", "~tw.host.4242.abcdef.tmp",
          ".~tw.host.4242.abcdef.bak", ".~twhost.4242.abcdef.tmp", ".~tw.host.4242.abcdefg.tmp"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(parseTemporaryFileName(other));
    }
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyThoseOfEndedProcessesOfThisHost) {
    TempFolder dir;
    const pid_t dead = deadPid();
    const std::string stale = tempName(ourHost(), dead);
    // Only the stale name, of this host and an ended process, may be removed.
    const std::set<std::string> kept = {
        tempName(ourHost(), ::getpid()),  // a living process
        tempName("elsewhere", dead),      // another host's process
        ".~tw." + ourHost() + ".tmp",     // not of the pattern
        "report.docx",
    };
    writeFile(dir / stale, "leftover");
    for (const auto& name : kept) writeFile(dir / name, "x");
    // A folder of the pattern is not a file this program wrote.
    const std::string folderName = ".~tw." + ourHost() + "." + std::to_string(dead) + ".Folder.tmp";
    // Matches the pattern but is a folder, so it must stay.
    std::filesystem::create_directory(dir / folderName);

    removeStaleTemporaryFiles(dir.path());

    auto expected = kept;
    expected.insert(folderName);
    EXPECT_EQ(namesIn(dir.path()), expected);
}

TEST(RemoveStaleTemporaryFiles, TheFirstSaveIntoAFolderClearsItsLeftovers) {
    TempFolder dir;
    const std::string stale = tempName(ourHost(), deadPid());
    writeFile(dir / stale, "leftover");
    // The first save into the folder removes the stale file, leaving only the saved one.
    ASSERT_FALSE(replaceFileAtomically(dir / "saved.txt", "content"));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"saved.txt"});
}

}  // namespace
}  // namespace tarnwick
