/*
 * Tests how a run chooses its documents: the extension taken from a path and matched against a
 * file-type pattern, paths read from a list file, a folder split into files, subfolders and other
 * entries, and planRun putting these together into the items of a folder or list run with their
 * total. Each test builds its own files in a TempFolder.
 */
#include "run/FileSelection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "base/Utf.h"
#include "model/clsProjectWord.h"
#include "run/NativePath.h"
#include "run/RunWalk.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;
using text::u16;

// A path and the extension GetFileExts must give for it, empty where there is none.
struct ExtCase {
    const char* path;
    const char* ext;
};

class GetFileExtsTest : public ::testing::TestWithParam<ExtCase> {};

TEST_P(GetFileExtsTest, TakesTheTextAfterTheLastDotOfTheName) {
    EXPECT_EQ(GetFileExts(u16(GetParam().path)), u16(GetParam().ext));
}

INSTANTIATE_TEST_SUITE_P(Paths, GetFileExtsTest,
                         ::testing::Values(ExtCase{"/a/report.docx", "docx"}, ExtCase{"/a/report.doc.bak", "bak"},
                                           ExtCase{"/a.doc/report", ""},  // the folder's dot does not count
                                           ExtCase{"/a/report.", ""}, ExtCase{"report.DOCX", "DOCX"}, ExtCase{"", ""},
                                           ExtCase{"/a/.hidden", "hidden"}));

struct PatternCase {
    const char* path;
    const char* pattern;
    bool accepted;
};

class CheckFileExtTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(CheckFileExtTest, ComparesExtensionsIgnoringCase) {
    EXPECT_EQ(CheckFileExt(u16(GetParam().path), u16(GetParam().pattern)), GetParam().accepted)
        << GetParam().path << " against " << GetParam().pattern;
}

// Patterns list extensions split by ;, with or without *., and a match is whole and ignores case:
// A.DOC passes *.doc, but a.docx and a.doc.bak do not.
INSTANTIATE_TEST_SUITE_P(
    Patterns, CheckFileExtTest,
    ::testing::Values(PatternCase{"/d/A.DOC", "*.doc", true}, PatternCase{"/d/a.docx", "*.doc", false},
                      PatternCase{"/d/a.doc.bak", "*.doc", false}, PatternCase{"/d/noext", "*.doc", false},
                      PatternCase{"/d/noext", "*.docx;*.docm;*.dotx;*.dotm", false},
                      PatternCase{"/d/a.rtf", "*.doc;*.dot;*.rtf", true}, PatternCase{"/d/a.rtf", "doc;dot;rtf", true},
                      PatternCase{"/d/a.Dotx", "*.docx;*.docm;*.dotx;*.dotm", true},
                      PatternCase{"/d/a.docm", "*.docx;*.docm;*.dotx;*.dotm", true},
                      PatternCase{"/d/a.doc ", "*.doc", false},     // trailing blank is part of the extension
                      PatternCase{"/d/a.txt", "*.txt*.asc", true},  // a pattern without ";" is cut at every "*."
                      PatternCase{"/d/a.", "*.doc", false}));

// Lines may end in CRLF, LF or CR. Of the seven lines, skip.pdf, the one with a trailing blank and
// the empty line are dropped; the rest keep their exact text and case.
TEST(GetFilePaths, AcceptsEveryLineEndAndKeepsLinesAsWritten) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("list.txt",
              "/x/one.docx\r\n/x/two.doc\n/x/three.txt\r/x/skip.pdf\r\n/x/trailing.docx \r\n\r\n/x/four.DOTM");
    auto paths = GetFilePaths(dir.u16("list.txt"));
    ASSERT_TRUE(paths.has_value());
    std::vector<std::u16string> expected = {u"/x/one.docx", u"/x/two.doc", u"/x/three.txt", u"/x/four.DOTM"};
    EXPECT_EQ(*paths, expected);
}

// A line is a file name: UTF-8 reads as its characters, and bytes that are
// not UTF-8 stay those bytes instead of becoming a neighbouring name.
TEST(GetFilePaths, ReadsUtf8AndKeepsOtherBytesAsTheyAre) {
    TempFolder dir{TempFolder::ProgramFolder};
    // The first list starts with a UTF-8 byte order mark, which does not become part of the name;
    // the second holds a byte that is not valid UTF-8, which textToNativeBytes must give back
    // unchanged.
    dir.write("utf8.txt", "\xEF\xBB\xBF/x/caf\xC3\xA9.docx\n");
    dir.write("bytes.txt", "/x/caf\xE9.docx\r\n");
    auto utf8 = GetFilePaths(dir.u16("utf8.txt"));
    auto bytes = GetFilePaths(dir.u16("bytes.txt"));
    ASSERT_TRUE(utf8 && bytes);
    EXPECT_EQ(*utf8, std::vector<std::u16string>{u"/x/caf\u00e9.docx"});
    ASSERT_EQ(bytes->size(), 1u);
    EXPECT_EQ(textToNativeBytes(bytes->front()), "/x/caf\xE9.docx");
}

// An empty list, a missing list and one where no line is kept all give no value rather than an
// empty list.
TEST(GetFilePaths, YieldsNothingForEmptyMissingOrUselessLists) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("empty.txt", "");
    dir.write("useless.txt", "/x/a.pdf\r\n/x/b\r\n   \r\n");
    EXPECT_FALSE(GetFilePaths(dir.u16("empty.txt")).has_value());
    EXPECT_FALSE(GetFilePaths(dir.u16("useless.txt")).has_value());
    EXPECT_FALSE(GetFilePaths(dir.u16("missing.txt")).has_value());
}

// Entries come back sorted by name whatever order they were made in; the loop link back to the
// folder is not listed as a subfolder, and a folder that does not exist throws filesystem_error.
TEST(ListFolder, SortsByNameAndDoesNotFollowFolderLinks) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("b.docx", "x");
    dir.write("a.docx", "x");
    dir.write("sub2/c.docx", "x");
    dir.write("sub1/d.docx", "x");
    std::filesystem::create_directory_symlink(dir.path(), dir / "loop");
    auto listing = listFolder(fromPath(dir.path()));
    EXPECT_EQ(listing.files, (std::vector<std::u16string>{dir.u16("a.docx"), dir.u16("b.docx")}));
    EXPECT_EQ(listing.subfolders, (std::vector<std::u16string>{dir.u16("sub1"), dir.u16("sub2")}));
    EXPECT_THROW(listFolder(dir.u16("nowhere")), std::filesystem::filesystem_error);
}

// A socket bound at path (closed again: the name stays on disk).
void makeSocket(const std::filesystem::path& path) {
    // Binding a Unix socket leaves a socket entry at the path after close, an entry that is
    // neither a regular file nor a folder.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size and address{} has zeroed it, so a path strictly shorter than it
    // keeps its ending zero byte.
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    std::copy(path.native().begin(), path.native().end(), address.sun_path);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// Links to regular files count as files; a FIFO, a socket and a dangling link go to other; a link
// to a folder appears in none of the lists.
TEST(ListFolder, OnlyRegularFilesAndLinksToThemAreFiles) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("real.docx", "x");
    dir.write("sub/d.docx", "x");
    ASSERT_EQ(mkfifo((dir / "pipe.docx").c_str(), 0644), 0);
    makeSocket(dir / "sock.docx");
    std::filesystem::create_symlink(dir / "real.docx", dir / "link.docx");
    std::filesystem::create_symlink(dir / "gone.docx", dir / "dangling.docx");
    std::filesystem::create_symlink(dir / "sub", dir / "sublink");
    auto listing = listFolder(fromPath(dir.path()));
    EXPECT_EQ(listing.files, (std::vector<std::u16string>{dir.u16("link.docx"), dir.u16("real.docx")}));
    EXPECT_EQ(listing.other,
              (std::vector<std::u16string>{dir.u16("dangling.docx"), dir.u16("pipe.docx"), dir.u16("sock.docx")}));
    EXPECT_EQ(listing.subfolders, std::vector<std::u16string>{dir.u16("sub")});
}

// Without subfolders the run holds b.docx and, after it, its ~$ owner file as an error item;
// notes.pdf is left out and total counts only the real document. With IncudeSubFolder on,
// sub/a.docx follows the top folder's files and total becomes 2.
TEST(PlanRun, FolderRunListsFilesBeforeSubfoldersAndOwnerFilesAsErrors) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("b.docx", "x");
    dir.write("~$b.docx", "x");
    dir.write("notes.pdf", "x");
    dir.write("sub/a.docx", "x");
    clsProjectWord project;
    project.IsScanFolder = true;
    project.StartFolder = fromPath(dir.path());
    project.FileType = defaultFileType();
    // Starting at -1 shows planRun sets total outright rather than adding to it.
    int32_t total = -1;
    auto items = planRun(project, total);
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ(total, 1);
    EXPECT_EQ((*items)[0].path, dir.u16("b.docx"));
    EXPECT_FALSE((*items)[0].ownerFile);
    EXPECT_TRUE((*items)[1].ownerFile);

    project.IncudeSubFolder = true;
    items = planRun(project, total);
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ(total, 2);
    EXPECT_EQ((*items)[2].path, dir.u16("sub/a.docx"));
}

TEST(PlanRun, ListRunTakesNonEmptyFilesInListOrderAndMissingOnesToReport) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("z.docx", "x");
    dir.write("empty.docx", "");
    dir.write("a.docx", "x");
    const std::string list = (dir / "z.docx").string() + "\n" + (dir / "missing.docx").string() + "\n" +
                             (dir / "empty.docx").string() + "\n" + (dir / "a.docx").string() + "\n";
    dir.write("list.txt", list);
    clsProjectWord project;
    project.GetFileNameFromTextFile = dir.u16("list.txt");
    // Of the four listed files, total and the items take three: z.docx, the missing one and
    // a.docx, in list order.
    int32_t total = 0;
    auto items = planRun(project, total);
    ASSERT_TRUE(items.has_value());
    // A missing document is handed on to be reported, unopened; an empty file is passed over.
    EXPECT_EQ(total, 3);
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0].path, dir.u16("z.docx"));
    EXPECT_EQ((*items)[1].path, dir.u16("missing.docx"));
    EXPECT_EQ((*items)[1].refusal, u"File not found");
    EXPECT_EQ((*items)[2].path, dir.u16("a.docx"));
}

}  // namespace
}  // namespace tarnwick
