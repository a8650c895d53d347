// Every document of the shared corpus: it opens or fails with a clear
// description; saved unchanged, every part comes back byte-identical;
// replacing a word by itself changes no story; a real replacement changes
// exactly the replaced words; python-docx reads what was written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "base/Utf.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/package/Zip.h"

namespace tarnwick::word::test {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// One document line of the manifest; only columns 0, 8 and 11 are kept.
struct Row {
    std::string file;
    std::string tags;
    std::string notes;
};

std::vector<Row> manifest(const std::filesystem::path& corpus) {
    std::vector<Row> rows;
    // A missing manifest opens no stream and yields no rows.
    std::ifstream in(corpus / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line);  // heading
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        while (std::getline(ss, col, '\t')) cols.push_back(col);
        // Lines with fewer than nine columns, or whose column 7 is not "document", are dropped;
        // notes are empty when column 11 is absent.
        if (cols.size() < 9 || cols[7] != "document") continue;
        rows.push_back({cols[0], cols[8], cols.size() > 11 ? cols[11] : ""});
    }
    return rows;
}

bool hasTag(const Row& r, const std::string& tag) {
    // Padding both sides with spaces matches whole tags only: "encrypted" matches in "x encrypted
    // y" but not in "unencrypted".
    return (" " + r.tags + " ").find(" " + tag + " ") != std::string::npos;
}

std::u16string passwordOf(const Row& r) {
    size_t at = r.notes.find("password: ");
    if (at == std::string::npos) return u"";
    // The password is everything after "password: " (10 characters) up to the end of the notes.
    // Without that marker the password is empty.
    return text::fromUtf8(r.notes.substr(at + 10));
}

// The texts of every story the product searches.
std::vector<std::u16string> storyTexts(Document& doc) {
    std::vector<std::u16string> out;
    for (StoryKind k : {StoryKind::Main, StoryKind::Header, StoryKind::Footer, StoryKind::TextBox})
        for (Story* s : doc.stories(k)) out.push_back(s->text());
    return out;
}

// The first word of at least four ASCII letters in the text.
std::u16string someWord(const std::u16string& t) {
    size_t i = 0;
    while (i < t.size()) {
        size_t j = i;
        while (j < t.size() && ((t[j] >= u'a' && t[j] <= u'z') || (t[j] >= u'A' && t[j] <= u'Z'))) ++j;
        if (j - i >= 4) return t.substr(i, j - i);
        i = j + 1;
    }
    return u"";
}

void replaceEverywhere(Document& doc, const std::u16string& what, const std::u16string& with) {
    for (StoryKind k : {StoryKind::Main, StoryKind::Header, StoryKind::Footer, StoryKind::TextBox}) {
        for (Story* s : doc.stories(k)) {
            // Each story of each searched kind gets its own case-sensitive replace-all.
            Range r(*s, 0, 0);
            r.Find().Text(what);
            r.Find().Replacement().Text(with);
            r.Find().MatchCase(true);
            r.Find().Execute(wdReplaceAll);
        }
    }
}

TEST(Corpus, EveryDocumentOpensSavesAndReplacesCleanly) {
    std::filesystem::path corpus = std::filesystem::path(TARNWICK_SHARED_DIR) / "corpus";
    if (!std::filesystem::exists(corpus / "MANIFEST.tsv")) GTEST_SKIP() << "the shared corpus is not available";
    TempFolder dir;
    std::vector<std::string> written;
    int opened = 0, failed = 0;
    for (const Row& row : manifest(corpus)) {
        SCOPED_TRACE(row.file);
        // Work is done on a copy named by file name alone, so the corpus itself is never written.
        // Corpus files with the same name in different folders reuse one copy.
        std::filesystem::path copy = dir / std::filesystem::path(row.file).filename().string();
        std::filesystem::copy_file(corpus / row.file, copy, std::filesystem::copy_options::overwrite_existing);
        std::string original = readFile(copy);
        bool encrypted = hasTag(row, "encrypted");
        // stress025.docx is an Office theme package under a Word name: it has no document to open.
        bool mayFail = encrypted || hasTag(row, "malformed") || hasTag(row, "binary-doc") ||
                       row.file.find("stress025.docx") != std::string::npos;
        std::unique_ptr<Document> doc;
        std::vector<std::u16string> texts;
        try {
            // Story texts are read inside the try, so an EngineError while reading them counts as
            // a failed open too.
            doc = std::make_unique<Document>(copy, passwordOf(row), u"");
            texts = storyTexts(*doc);
        } catch (const EngineError& e) {
            ++failed;
            EXPECT_TRUE(mayFail) << e.what();
            // The message must be longer than 20 bytes to count as a description.
            EXPECT_GT(std::string(e.what()).size(), 20u);
            continue;
        }
        ++opened;
        // A document tagged truncated must not open.
        EXPECT_FALSE(hasTag(row, "truncated"));

        // Unchanged: every part byte-identical, in the same order.
        std::string saved = doc->serialise();
        if (!encrypted) {
            // Raw entries are compared index by index, so both order and bytes must match.
            ZipArchive a(original), b(saved);
            ASSERT_EQ(a.entries().size(), b.entries().size());
            for (size_t i = 0; i < a.entries().size(); ++i) EXPECT_EQ(a.rawEntry(i), b.rawEntry(i));
        }

        // A word replaced by itself: every story reads the same after a reopen.
        std::u16string word = someWord(texts.front());
        // With no word of four or more letters, the replacement checks are skipped for this
        // document.
        if (word.empty()) continue;
        replaceEverywhere(*doc, word, word);
        writeFile(copy, doc->serialise());
        // The document is reopened from the saved bytes, so the comparison also covers serialising
        // and parsing again.
        doc = std::make_unique<Document>(copy, passwordOf(row), u"");
        EXPECT_EQ(storyTexts(*doc), texts);

        // A real replacement changes exactly the replaced words of the main story.
        Story& main = doc->mainStory();
        std::u16string expected;
        const std::u16string& before = main.text();
        size_t done = 0;
        // Builds the expected text: each occurrence lying wholly inside a window [a, b) gets "Zq"
        // put before it. For example, "Test x Test" in one window becomes "ZqTest x ZqTest".
        for (auto [a, b] : main.windows(0, static_cast<uint32_t>(before.size()))) {
            size_t at = a;
            // A match that runs past the window's end b is not counted.
            while ((at = before.find(word, at)) != std::u16string::npos && at + word.size() <= b) {
                expected += before.substr(done, at - done) + u"Zq" + word;
                at += word.size();
                done = at;
            }
        }
        expected += before.substr(done);
        Range r = doc->Range();
        r.Find().Text(word);
        // The replacement contains the word itself, so expected matches only if replace-all does
        // not find the word again inside text it has just inserted.
        r.Find().Replacement().Text(u"Zq" + word);
        r.Find().MatchCase(true);
        r.Find().Execute(wdReplaceAll);
        EXPECT_EQ(main.text(), expected);
        // Outputs are numbered by the size of written, which grows only for unencrypted .docx
        // files, so other outputs may reuse a name. Each is reopened at once, before it can be
        // overwritten.
        std::filesystem::path out = dir / ("out-" + std::to_string(written.size()) + copy.extension().string());
        writeFile(out, doc->serialise());
        Document reopened(out, passwordOf(row), u"");
        EXPECT_EQ(reopened.mainStory().text(), expected);
        // Only unencrypted .docx outputs are handed to python-docx, each as one tab-separated
        // line: output, then original.
        if (copy.extension() == ".docx" && !encrypted) written.push_back(out.string() + "\t" + copy.string());
    }
    // More than 300 documents must open.
    EXPECT_GT(opened, 300);
    RecordProperty("opened", opened);
    RecordProperty("failed", failed);

    // python-docx must read every document we wrote that it read before.
    if (std::system("/usr/bin/python3 -c 'import docx' 2>/dev/null") != 0) return;
    std::filesystem::path list = dir / "written.txt";
    {
        std::ofstream l(list);
        for (const std::string& w : written) l << w << "\n";
    }
    std::filesystem::path report = dir / "report.txt";
    // For each line the script opens the original first and skips it if python-docx cannot read
    // it. It prints one line for each output that fails, so an empty report means every checked
    // output was read.
    std::string cmd =
        "/usr/bin/python3 -c '\n"
        "import sys, docx\n"
        "for line in open(sys.argv[1]):\n"
        "    out, orig = line.rstrip(\"\\n\").split(\"\\t\")\n"
        "    try: docx.Document(orig)\n"
        "    except Exception: continue\n"
        "    try: docx.Document(out)\n"
        "    except Exception as e: print(orig, e)\n"
        "' " +
        list.string() + " > " + report.string() + " 2>&1";
    // Checks the shell's exit status, which covers the interpreter starting and the script running
    // to its end.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(readFile(report), "");
}

}  // namespace
}  // namespace tarnwick::word::test
