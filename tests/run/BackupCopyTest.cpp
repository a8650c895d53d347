/*
 * Checks how a document's backup path is named and that writeBackup copies the document onto that
 * path. The parameterised cases cover the naming rule, including dots in folder names and names
 * made only of an extension. The two writeBackup tests cover two situations: a full copy, with its
 * permission bits, over an older backup; and a missing document, which must leave the older backup
 * as it was.
 */
#include "run/BackupCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/Utf.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;
using text::u16;

struct BackupCase {
    const char* path;
    const char* backup;
};

class BackupPathTest : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupPathTest, ReplacesADotAndThreeCharactersElseAppends) {
    EXPECT_EQ(backupPathOf(u16(GetParam().path)), u16(GetParam().backup));
}

// Only a last name component ending in a dot and exactly three characters has them replaced:
// report.doc becomes report.bak, while report.docx, a.b.c, the folder dot in /d.doc and the bare
// .doc all get .bak appended.
INSTANTIATE_TEST_SUITE_P(
    Names, BackupPathTest,
    ::testing::Values(BackupCase{"/d/report.doc", "/d/report.bak"}, BackupCase{"/d/report.docx", "/d/report.docx.bak"},
                      BackupCase{"/d/report.docm", "/d/report.docm.bak"}, BackupCase{"/d/notes.txt", "/d/notes.bak"},
                      BackupCase{"/d/x.y.doc", "/d/x.y.bak"}, BackupCase{"/d.doc/report", "/d.doc/report.bak"},
                      BackupCase{"/d/a.b.c", "/d/a.b.c.bak"}, BackupCase{"/d/.doc", "/d/.doc.bak"}));

TEST(WriteBackup, CopiesBytesAndModeAndReplacesAnOlderBackupWhole) {
    TempFolder dir{TempFolder::ProgramFolder};
    const std::string content(200000, 'x');
    auto doc = dir.write("report.docx", content + "end");
    chmod(doc.c_str(), 0640);
    dir.write("report.docx.bak", "older backup");
    writeBackup(dir.u16("report.docx"));
    EXPECT_EQ(testing::readFile(dir / "report.docx.bak"), content + "end");
    struct stat st {};
    ASSERT_EQ(stat((dir / "report.docx.bak").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    int files = 0;
    // Counts regular files only; the two expected are the document and its backup.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
}

TEST(WriteBackup, FailsWithoutTouchingAnythingWhenTheDocumentIsMissing) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("report.docx.bak", "older backup");
    EXPECT_THROW(writeBackup(dir.u16("report.docx")), std::system_error);
    EXPECT_EQ(testing::readFile(dir / "report.docx.bak"), "older backup");
}

}  // namespace
}  // namespace tarnwick
