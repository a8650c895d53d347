/*
 * Checks that GetFileDateTime reads a file's times and SetFileDateTime writes back only those
 * marked valid, to the nanosecond, even after the file was replaced under its name by a rename. A
 * missing file must give no valid times and a line in Errors.Log. Times are read back with stat,
 * apart from the code under test.
 */
#include "run/FileDateTime.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Reads the access or modification time straight from stat, so the checks do not rely on
// GetFileDateTime.
timespec statTime(const std::filesystem::path& p, bool access) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0);
    return access ? st.st_atim : st.st_mtim;
}

bool same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

TEST(FileDateTime, RestoresAccessAndModificationTimesToTheNanosecond) {
    TempFolder dir{TempFolder::ProgramFolder};
    auto file = dir.write("doc.docx", "before");
    // Index 0 is the access time and index 1 the modification time, the order utimensat takes them
    // in.
    const timespec set[2] = {{1'000'000'000, 123'456'789}, {1'100'000'000, 987'654'321}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), set, 0), 0);

    const FileTimes times = GetFileDateTime(dir.u16("doc.docx"));
    ASSERT_TRUE(times.LastAccessed.valid && times.LastWritten.valid);
    EXPECT_TRUE(same(times.LastWritten.time, set[1]));

    // Replaced whole, as a save does: a new file under the old name.
    dir.write("doc.tmp", "after, longer");
    std::filesystem::rename(dir / "doc.tmp", file);
    // The renamed file brings its own modification time, so the restore below has something to
    // undo.
    ASSERT_FALSE(same(statTime(file, false), set[1]));

    SetFileDateTime(dir.u16("doc.docx"), times);
    EXPECT_TRUE(same(statTime(file, true), set[0]));
    EXPECT_TRUE(same(statTime(file, false), set[1]));
}

TEST(FileDateTime, NeverWritesBackATimeThatWasNotRead) {
    TempFolder dir{TempFolder::ProgramFolder};
    auto file = dir.write("doc.docx", "x");
    const timespec set[2] = {{1'000'000'000, 1}, {1'100'000'000, 2}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), set, 0), 0);

    // Only LastWritten is valid: the access time must keep its earlier value, and an all-default
    // FileTimes must then change nothing.
    FileTimes onlyWritten;
    onlyWritten.LastWritten = {true, {1'200'000'000, 3}};
    SetFileDateTime(dir.u16("doc.docx"), onlyWritten);
    EXPECT_TRUE(same(statTime(file, true), set[0]));
    EXPECT_TRUE(same(statTime(file, false), onlyWritten.LastWritten.time));

    SetFileDateTime(dir.u16("doc.docx"), FileTimes{});
    EXPECT_TRUE(same(statTime(file, false), onlyWritten.LastWritten.time));
}

// A failed read leaves all three times invalid and logs the procedure and module it happened in.
TEST(FileDateTime, MissingFileYieldsNoValidTimesAndALogLine) {
    TempFolder dir{TempFolder::ProgramFolder};
    const FileTimes times = GetFileDateTime(dir.u16("missing.docx"));
    EXPECT_FALSE(times.Created.valid || times.LastAccessed.valid || times.LastWritten.valid);
    const std::string log = testing::readFile(dir / "Errors.Log");
    EXPECT_NE(log.find("in procedure GetFileDateTime"), std::string::npos) << log;
    EXPECT_NE(log.find(" of Module modFileDateTime"), std::string::npos) << log;
}

}  // namespace
}  // namespace tarnwick
