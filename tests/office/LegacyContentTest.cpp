// Files whose content is not the format their name says are refused before
// LibreOffice would turn them into that format; damaged files of the right
// kind are left for LibreOffice to judge.
#include <gtest/gtest.h>

#include <set>

#include "office/LegacyContent.h"
#include "support/DocxContent.h"
#include "support/TempFolder.h"
#include "word/package/Zip.h"

namespace tarnwick::office {
namespace {

using testing::readFile;
using testing::TempFolder;

// Exactly the eight bytes a compound file starts with; compoundWith pads them, and the cut-off
// case appends junk right after them with no directory at all.
const std::string kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// A compound file's first bytes and, further on, a directory naming one stream.
std::string compoundWith(std::string_view stream) {
    // The stream name lands at byte 512, after the 8 signature bytes and 504 zeros, and is written
    // as UTF-16LE, each character followed by a zero byte: for "WordDocument" that is 24 bytes, so
    // the whole string is 8 + 504 + 24 + 64 = 600 bytes.
    std::string bytes = kCompound + std::string(504, '\0');
    for (char c : stream) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes + std::string(64, '\0');
}

// Builds an archive in memory with one deflated entry per pair, in the order given; odt() relies
// on that order to put mimetype first.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    word::ZipWriter writer;
    for (const auto& [name, content] : entries) {
        word::ZipEntry like;
        like.name = name;
        writer.addDeflated(like, content, 1);
    }
    return writer.finish("");
}

std::string odt() {
    return zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}});
}

// A package made by the shared test helper, read back as bytes while dir still exists, so the
// check sees what a real .docx holds.
std::string docx() {
    TempFolder dir;
    testing::writeDocx(dir / "a.docx", {{"text"}});
    return readFile(dir / "a.docx");
}

struct ContentCase {
    const char* what;
    std::string bytes;
    std::string_view extension;
    const char* reason;  // nullptr: accepted
};

class LegacyContentTest : public ::testing::TestWithParam<ContentCase> {};

// An accepted case must yield no reason at all, and a refused one exactly the expected sentence,
// so any change to a reason's wording shows up here.
TEST_P(LegacyContentTest, TheContentMustBeWhatTheNameSays) {
    const ContentCase& c = GetParam();
    const auto mismatch = legacyContentMismatch(c.bytes, LegacyFormat{c.extension, "filter"});
    if (!c.reason) {
        // The streamed *mismatch is evaluated only when the expectation fails, that is when
        // mismatch holds a value, so it never dereferences an empty optional.
        EXPECT_FALSE(mismatch) << c.what << ": " << *mismatch;
    } else {
        // ASSERT ends the test when nothing was found, before the next statement dereferences the
        // result.
        ASSERT_TRUE(mismatch) << c.what;
        EXPECT_EQ(*mismatch, c.reason) << c.what;
    }
}

// Damaged files of the right kind, such as a compound file cut off before its directory or a zip
// header with nothing after it, are accepted and left to LibreOffice. An empty file is refused
// even as the search-only .wri, while the search-only .wpd accepts any content.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyContentTest,
    ::testing::Values(
        ContentCase{"empty", "", ".doc", "The file is empty (0 bytes); it holds no document"},
        ContentCase{"empty, search only", "", ".wri", "The file is empty (0 bytes); it holds no document"},
        ContentCase{"word binary", compoundWith("WordDocument"), ".doc", nullptr},
        ContentCase{"word template", compoundWith("WordDocument"), ".dot", nullptr},
        ContentCase{"word binary named rtf", compoundWith("WordDocument"), ".rtf",
                    "The file is a Word 97-2003 document named .rtf"},
        ContentCase{"workbook", compoundWith("Workbook"), ".doc", "The file is an Excel 97-2003 document named .doc"},
        ContentCase{"encrypted package", compoundWith("EncryptedPackage"), ".doc",
                    "The file is an encrypted Word (.docx) document named .doc"},
        ContentCase{"compound cut off before its directory", kCompound + std::string(100, '\x01'), ".doc", nullptr},
        ContentCase{"rtf", "{\\rtf1\\ansi hello}", ".rtf", nullptr},
        ContentCase{"rtf after a byte order mark", "\xEF\xBB\xBF\r\n{\\rtf1 x}", ".rtf", nullptr},
        ContentCase{"rtf named doc", "{\\rtf1 x}", ".doc", "The file is a Rich Text (RTF) document named .doc"},
        ContentCase{"odt", odt(), ".odt", nullptr},
        ContentCase{"odt without mimetype", zipOf({{"content.xml", "<x/>"}}), ".odt", nullptr},
        ContentCase{"odt named doc", odt(), ".doc", "The file is an OpenDocument text document named .doc"},
        ContentCase{"spreadsheet named odt", zipOf({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}),
                    ".odt", "The file is another OpenDocument document named .odt"},
        ContentCase{"docx named doc", docx(), ".doc", "The file is a Word (.docx) document named .doc"},
        ContentCase{"docx named odt", docx(), ".odt", "The file is a Word (.docx) document named .odt"},
        ContentCase{"other zip", zipOf({{"a.txt", "a"}}), ".odt", "The file is a zip archive document named .odt"},
        ContentCase{"damaged zip", "PK\x03\x04 and then nothing", ".odt", nullptr},
        ContentCase{"graph source", "digraph G {\n  a -> b;\n}\n", ".dot",
                    "The file is a plain text document named .dot"},
        ContentCase{"word 2003 xml", "<?xml version=\"1.0\"?>\n<w:wordDocument xmlns:w=\"x\"/>", ".doc",
                    "The file is a Word 2003 XML document named .doc"},
        ContentCase{"html", "<!DOCTYPE html><html><body>x</body></html>", ".doc",
                    "The file is an HTML document named .doc"},
        ContentCase{"wordperfect", std::string("\xFFWPC\x10\x00\x00\x00", 8), ".doc",
                    "The file is a WordPerfect document named .doc"},
        ContentCase{"unknown binary", std::string("\xCB\x0A\x01\xF6\x00\x00\x02", 7), ".doc",
                    "The file is not a Word 97-2003 document, though it is named .doc"},
        ContentCase{"search-only formats are told apart by LibreOffice", "anything", ".wpd", nullptr}));

// The real archive holds a few files named like documents that are not:
// exactly those are refused.
TEST(LegacyContentCorpus, OnlyTheMisnamedFilesOfTheArchiveAreRefused) {
    // The archive lives under TARNWICK_SHARED_DIR; when the folder is absent the test is skipped
    // rather than failed.
    const std::filesystem::path folder = std::filesystem::path(TARNWICK_SHARED_DIR) / "corpus/legacy/apache-tika";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    std::set<std::string> refused;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Files whose extension is not a legacy format are passed over; only the rest are checked
        // against their content.
        const auto format = legacyFormatOf(entry.path());
        if (!format) continue;
        if (legacyContentMismatch(readFile(entry.path()), *format)) refused.insert(entry.path().filename().string());
    }
    // The set must match exactly: a file newly refused and one no longer refused both fail the
    // test, and the sorted std::set keeps the failure message stable.
    EXPECT_EQ(refused, (std::set<std::string>{"testGRAPHVIZd.dot", "testGRAPHVIZdc.dot", "testGRAPHVIZg.dot",
                                              "testODTnotaZipFile.odt", "testWORDML_tableInsideParagraph.doc",
                                              "testWordPerfect_42.doc"}));
}

}  // namespace
}  // namespace tarnwick::office
