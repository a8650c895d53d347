// What a document's path may name besides a regular file: each is refused at
// once with a clear error, and no read goes on without end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/DocumentFile.h"
#include "word/EngineError.h"

namespace tarnwick::word::test {
namespace {

using testing::TempFolder;
using testing::writeFile;

std::string openError(const std::filesystem::path& p) {
    try {
        Document d(p, u"", u"");
    } catch (const EngineError& e) {
        return e.what();
    }
    return "";
}

TEST(DocumentFile, NonRegularFilesAreRefusedWithoutReading) {
    TempFolder dir;
    std::filesystem::create_symlink("/dev/zero", dir / "zero.docx");
    std::filesystem::create_symlink("/dev/null", dir / "null.txt");
    // Opening a FIFO without a writer would block a plain open for ever.
    ASSERT_EQ(::mkfifo((dir / "pipe.docx").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.docx");
    std::filesystem::create_symlink(dir / "missing.docx", dir / "dangling.docx");
    const std::pair<const char*, const char*> cases[] = {
        {"zero.docx", "not a regular file"},     {"null.txt", "not a regular file"},
        {"pipe.docx", "not a regular file"},     {"folder.docx", "names a folder"},
        {"dangling.docx", "could not be found"},
    };
    for (const auto& [name, mentions] : cases) {
        std::string error = openError(dir / name);
        EXPECT_NE(error.find(mentions), std::string::npos) << name << ": " << error;
    }
}

TEST(DocumentFile, ALinkToARegularFileIsFollowed) {
    TempFolder dir;
    writeFile(dir / "real.txt", "text");
    std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");
    Document d(dir / "link.txt", u"", u"");
    EXPECT_EQ(d.mainStory().text(), u"text\r");
}

TEST(DocumentFile, ReadingStopsAtTheLimit) {
    TempFolder dir;
    writeFile(dir / "a.txt", std::string(100, 'x'));
    EXPECT_EQ(readDocumentFile(dir / "a.txt", 100).size(), 100u);
    EXPECT_THROW(readDocumentFile(dir / "a.txt", 99), EngineError);
}

}  // namespace
}  // namespace tarnwick::word::test
