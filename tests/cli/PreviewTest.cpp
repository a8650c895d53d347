// --preview, --approve and --occurrences: a preview lists what a replacing
// run makes and touches nothing; an approving run makes exactly what was
// approved and shown, in documents unchanged since.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "InProcessCli.h"
#include "ListRows.h"
#include "cli/JsonValue.h"
#include "run/ReplacementRecord.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/find/WordFormLexicon.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::kHeadings;
using testing::readFile;
using testing::readPart;
using testing::replaceAll;
using testing::TempFolder;
using testing::visibleText;
using testing::writeDocx;
using CliResult = testing::InProcessResult;

// One line of the list. The defaults give a Normal Search in the body only, without match case.
struct Row {
    std::string find, replace;
    std::string type = "Normal Search";
    bool header = false, shapes = false, matchCase = false;
};

// Fills the 16 columns in kHeadings order: find, replace and type, then body always True, the
// header flag, footer and hyperlinks False, the shapes flag, four False, the match-case flag and
// three False. Values are not quoted, so find and replace must hold no comma.
std::string listOf(const std::vector<Row>& rows) {
    std::string list = kHeadings;
    auto b = [](bool v) { return v ? ",True" : ",False"; };
    for (const Row& r : rows)
        list += r.find + "," + r.replace + "," + r.type + ",True" + b(r.header) + ",False,False" + b(r.shapes) +
                ",False,False,False,False" + b(r.matchCase) + ",False,False,False\r\n";
    return list;
}

// Word-form rows need WordNet's verb exception file and a word list, found through the
// environment; without them the tests leave such rows out rather than fail.
bool lexiconInstalled() {
    const auto p = word::find::LexiconPaths::fromEnvironment();
    return fs::exists(p.wordnetDir / "verb.exc") && fs::exists(p.wordList);
}

// Body XML for a paragraph "Box: " followed by an anchored drawing whose text box holds one
// paragraph with text. text is inserted as is, so it must not hold XML markup characters.
std::string textBox(const std::string& text) {
    return "<w:p><w:r><w:t>Box: </w:t><w:drawing><wp:anchor><a:graphic "
           "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><a:graphicData><wps:wsp><wps:txbx>"
           "<w:txbxContent><w:p><w:r><w:t>" +
           text +
           "</w:t></w:r></w:p></w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
           "</w:drawing></w:r></w:p>";
}

// Every file under a folder with its bytes and its times to the nanosecond.
struct FileState {
    std::string bytes;
    // ctime is compared as well, because a write that puts back both the bytes and the mtime, as
    // kept dates might, still moves ctime.
    timespec mtime{}, ctime{};
    bool operator==(const FileState& o) const {
        return bytes == o.bytes && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};
// lstat records links themselves. Directories get empty bytes but keep their times, so a file
// created and removed inside one still shows up as a difference.
std::map<std::string, FileState> folderState(const fs::path& folder) {
    std::map<std::string, FileState> state;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        state[e.path().string()] = {e.is_regular_file() ? readFile(e.path()) : "", st.st_mtim, st.st_ctim};
    }
    return state;
}
// Keys are relative to the folder, so two folders' contents can be compared name by name.
std::map<std::string, std::string> folderBytes(const fs::path& folder) {
    std::map<std::string, std::string> bytes;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) bytes[fs::relative(e.path(), folder).string()] = readFile(e.path());
    return bytes;
}

// Documents that track changes carry the time of the run that changed them;
// apart from it, two runs must write the same bytes.
std::string withoutRunTime(const std::string& bytes) {
    // Anything that is not a zip package, which starts with "PK", is compared as it is.
    if (!bytes.starts_with("PK")) return bytes;
    std::string all;
    // Each part's name and text are joined with NUL separators, so the border between two parts
    // cannot blur in the comparison.
    for (auto [name, part] : testing::partsOf(bytes)) {
        const std::string attribute = "w:date=\"";
        for (size_t at = part.find(attribute); at != std::string::npos; at = part.find(attribute, at + 1))
            part.replace(at + attribute.size(), part.find('"', at + attribute.size()) - at - attribute.size(), "");
        all += name + '\0' + part + '\0';
    }
    return all;
}

// The documents of two folders alike but for the run time. The number compared.
size_t expectSameDocuments(const fs::path& got, const fs::path& want) {
    // The sizes must match. Names found only in want are skipped in the count, so a caller
    // comparing the returned number catches any that are missing.
    const auto a = folderBytes(got), b = folderBytes(want);
    EXPECT_EQ(a.size(), b.size());
    size_t compared = 0;
    for (const auto& [name, bytes] : b) {
        if (!a.contains(name)) continue;
        ++compared;
        // Byte equality is tried first; only after it fails are the forms without run times
        // compared.
        EXPECT_TRUE(a.at(name) == bytes || withoutRunTime(a.at(name)) == withoutRunTime(bytes)) << name;
    }
    return compared;
}

class PreviewTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    fs::path doc(const std::string& name, const testing::DocxContent& content) const {
        const fs::path p = dir / "docs" / name;
        fs::create_directories(p.parent_path());
        writeDocx(p, content);
        return p;
    }
    CliResult cli(std::vector<std::string> args) const {
        // Every "@" in an argument becomes the temporary folder's path, so a case can be written
        // as "@/docs" before the folder exists.
        for (auto& a : args) a = replaceAll(a, "@", dir.path().string());
        return testing::runCliInProcess(std::move(args));
    }
    // If the output does not parse, the failure is recorded and an empty value is returned so that
    // the test can go on.
    cli::JsonValue json(const CliResult& r) const {
        std::string error;
        auto parsed = cli::parseJson(r.out, error);
        EXPECT_TRUE(parsed) << error << "\n" << r.out;
        return parsed.value_or(cli::JsonValue{});
    }
    // Matches on the file name alone, so document names must be unique across subfolders. A
    // missing document is a failure and yields a static empty value.
    static const cli::JsonValue& document(const cli::JsonValue& report, const std::string& name) {
        for (const auto& d : report.member("documents")->items)
            if (fs::path(d.member("path")->text).filename() == name) return d;
        static const cli::JsonValue none;
        ADD_FAILURE() << "no document " << name;
        return none;
    }
    // The text report's record lines of a document (those that follow its own line).
    static std::vector<std::string> lines(const std::string& report, const std::string& name) {
        std::vector<std::string> out;
        bool in = false;
        size_t at = 0;
        while (at < report.size()) {
            const size_t end = report.find('\n', at);
            const std::string line = report.substr(at, end - at);
            // The last line is read even without a newline; at then moves to the end of the
            // report.
            at = end == std::string::npos ? report.size() : end + 1;
            // A line without a leading tab opens a document's section, and in stays set until the
            // next such line. Matching "/name - " keeps a.docx from matching a name such as
            // xa.docx.
            if (!line.starts_with("\t")) in = line.find("/" + name + " - ") != std::string::npos;
            if (in && line.starts_with("\trow ")) out.push_back(line.substr(1));
        }
        return out;
    }

    TempFolder dir{TempFolder::ProgramFolder};
};

// Several rows over a few documents: a row replacing what an earlier one
// made, case adaptation, a wildcard with \1, a word-form row, a document that
// tracks changes, a header and a text box.
class PreviewOfSeveralRows : public PreviewTest {
protected:
    // Row 1 also searches headers and shapes. Row 2's "dog house" exists only after row 1 has run,
    // and row 4 copies the four digits into its replacement through \1.
    void SetUp() override {
        std::vector<Row> rows = {{"cat", "dog", "Normal Search", true, true},
                                 {"dog house", "kennel"},
                                 {"apple", "pear"},
                                 {"([0-9]{4})-draft", "final-\\1", "Use Wildcards"}};
        // With the lexicon, the word-form row becomes row 5, and b.docx gains a third record line.
        wordForms = lexiconInstalled();
        if (wordForms) rows.push_back({"sit", "stand", "Find All Word Form"});
        dir.write("list.csv", listOf(rows));
        doc("a.docx",
            {{"The cat house is red.", "Apple pie and APPLE tart", "Report 2024-draft is due"}, "cat header"});
        // b.docx carries <w:trackRevisions/> in its settings, so its changes are tracked and carry
        // the run's time.
        doc("b.docx", {{"A cat sat on the dog house."}, "", "", {}, false, "<w:trackRevisions/>"});
        testing::DocxContent boxed;
        // In c.docx, "cat" appears only inside the text box, reached through row 1's shapes flag;
        // apple and a 1999 draft are in the body.
        boxed.bodyXml = textBox("cat in a box") + "<w:p><w:r><w:t>no apple here, 1999-draft</w:t></w:r></w:p>";
        doc("c.docx", boxed);
    }
    bool wordForms = false;
};

TEST_F(PreviewOfSeveralRows, ListsEachReplacementInItsContextAsTheRowMetIt) {
    const auto before = folderState(dir / "docs");
    const CliResult r = cli({"--list", "@/list.csv", "--folder", "@/docs", "--preview"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A preview must leave every file and folder in docs unchanged, both in bytes and in times.
    EXPECT_EQ(folderState(dir / "docs"), before);

    // Row 2 sees row 1's dog; row 4's context shows row 3's replacements.
    EXPECT_EQ(lines(r.out, "a.docx"),
              (std::vector<std::string>{
                  "row 1 Body #1: \u2026The [cat \u2192 dog] house is red.\u00b6Apple pie and APPLE tart\u00b6\u2026",
                  "row 1 Header #1: \u2026[cat \u2192 dog] header\u00b6\u2026",
                  "row 2 Body #1: \u2026The [dog house \u2192 kennel] is red.\u00b6Apple pie and APPLE "
                  "tart\u00b6Report\u2026",
                  "row 3 Body #1: \u2026The kennel is red.\u00b6[Apple \u2192 Pear] pie and APPLE tart\u00b6Report "
                  "2024-draft is\u2026",
                  "row 3 Body #2: \u2026The kennel is red.\u00b6Apple pie and [APPLE \u2192 PEAR] tart\u00b6Report "
                  "2024-draft is due\u00b6\u2026",
                  "row 4 Body #1: \u2026l is red.\u00b6Pear pie and PEAR tart\u00b6Report [2024-draft \u2192 "
                  "final-2024] is due\u00b6\u2026",
              }));
    // Context shows the text as each row met it. Here, row 2 sees the "dog" that row 1 made.
    const auto b = lines(r.out, "b.docx");
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0], "row 1 Body #1: \u2026A [cat \u2192 dog] sat on the dog house.\u00b6\u2026");
    EXPECT_EQ(b[1], "row 2 Body #1: \u2026A dog sat on the [dog house \u2192 kennel].\u00b6\u2026");
    if (wordForms) {
        ASSERT_EQ(b.size(), 3u);
        // The word-form row turns the past form of "sit" into the past form of "stand".
        EXPECT_EQ(b[2], "row 5 Body #1: \u2026A dog [sat \u2192 stood] on the kennel.\u00b6\u2026");
    }
    // The text box is reported as ShapeText, and its text is absent from the body context, which
    // runs from "Box: " straight to the next paragraph.
    EXPECT_EQ(lines(r.out, "c.docx"),
              (std::vector<std::string>{
                  "row 1 ShapeText #1: \u2026[cat \u2192 dog] in a box\u00b6\u2026",
                  "row 3 Body #1: \u2026Box: \u00b6no [apple \u2192 pear] here, 1999-draft\u00b6\u2026",
                  "row 4 Body #1: \u2026Box: \u00b6no pear here, [1999-draft \u2192 final-1999]\u00b6\u2026",
              }));
}

TEST_F(PreviewOfSeveralRows, ListsWhatAReplacingRunMakesAndApprovingAllGivesItsBytes) {
    // The docs folder is copied first, so the plain replacing run and the approved preview start
    // from the same bytes.
    fs::copy(dir / "docs", dir / "plain", fs::copy_options::recursive);
    const CliResult preview = cli({"--list", "@/list.csv", "--folder", "@/docs", "--preview", "--json"});
    ASSERT_EQ(preview.exitCode, 0) << preview.err;
    dir.write("preview.json", preview.out);
    // The replacing run lists what it made too (asked for a table of them).
    const CliResult plain =
        cli({"--list", "@/list.csv", "--folder", "@/plain", "--json", "--occurrences", "@/made.csv"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const cli::JsonValue previewed = json(preview), made = json(plain);
    for (const char* name : {"a.docx", "b.docx", "c.docx"}) {
        SCOPED_TRACE(name);
        const cli::JsonValue& p = document(previewed, name);
        const cli::JsonValue& m = document(made, name);
        ASSERT_TRUE(p.member("replacements") && m.member("replacements"));
        ASSERT_FALSE(p.member("replacements")->items.empty());
        // The preview's listed replacements must match the replacing run's in order and field by
        // field.
        EXPECT_EQ(p.member("replacements")->items.size(), m.member("replacements")->items.size());
        for (size_t i = 0; i < p.member("replacements")->items.size(); ++i)
            for (const char* key : {"row", "place", "n", "before", "found", "replacement", "after"}) {
                const cli::JsonValue* a = p.member("replacements")->items[i].member(key);
                const cli::JsonValue* b = m.member("replacements")->items[i].member(key);
                ASSERT_TRUE(a && b) << key;
                EXPECT_EQ(a->text, b->text) << key << " of " << i;
                EXPECT_EQ(a->number, b->number) << key << " of " << i;
            }
        // A digest of 64 hex characters for the document as previewed, which lets an approving run
        // see whether the document changed since.
        EXPECT_EQ(p.member("sha256")->text.size(), 64u);
    }
    // Counts are those of the replacing run.
    EXPECT_EQ(previewed.member("changeCount")->number, made.member("changeCount")->number);
    EXPECT_NE(readFile(dir / "made.csv").find("Document,Row,Place,Number,Before,Found,Replacement,After"),
              std::string::npos);

    const CliResult approve = cli({"--list", "@/list.csv", "--folder", "@/docs", "--approve", "@/preview.json"});
    ASSERT_EQ(approve.exitCode, 0) << approve.out << approve.err;
    // All three documents must come out as in the plain run. Only the w:date values may differ, as
    // in b.docx, which tracks changes.
    EXPECT_EQ(expectSameDocuments(dir / "docs", dir / "plain"), 3u);
}

TEST_F(PreviewOfSeveralRows, ApprovingASubsetMakesExactlyThoseAndNothingUnseen) {
    const CliResult preview = cli({"--list", "@/list.csv", "--folder", "@/docs", "--preview", "--json"});
    ASSERT_EQ(preview.exitCode, 0) << preview.err;
    // a.docx: "APPLE" untouched (so row 4 meets a context the preview never
    // showed); the header's replacement deleted from the preview.
    std::string edited = preview.out;
    // Adds "approved": false right after the APPLE replacement's fields, so that one replacement
    // is withheld.
    const std::string upper = "\"found\": \"APPLE\", \"replacement\": \"PEAR\"";
    ASSERT_NE(edited.find(upper), std::string::npos);
    edited = replaceAll(edited, upper, upper + ", \"approved\": false");
    const std::string header = "\"place\": \"Header\"";
    const size_t at = edited.find(header);
    ASSERT_NE(at, std::string::npos);
    // The header entry has no nested braces, so { and } bound it. It is not the last entry, so
    // close - open + 3 also takes the "," and " " after it; with open 100 and close 150,
    // characters 100 to 152 go.
    const size_t open = edited.rfind('{', at), close = edited.find('}', at);
    edited.erase(open, close - open + 3);  // the entry and its ", "
    dir.write("preview.json", edited);
    // b.docx changes after the preview; d.docx was not in it.
    const fs::path b = doc("b.docx", {{"A cat sat on the dog house!"}});
    const fs::path d = doc("d.docx", {{"a cat"}});
    const std::string bBytes = readFile(b), dBytes = readFile(d);

    const CliResult r = cli({"--list", "@/list.csv", "--folder", "@/docs", "--approve", "@/preview.json", "--json"});
    // Exit code 1: b.docx and d.docx fail while a.docx and c.docx are still written.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(visibleText(readPart(dir / "docs/a.docx", "word/document.xml")),
              "The kennel is red.Pear pie and APPLE tartReport 2024-draft is due");
    EXPECT_EQ(visibleText(readPart(dir / "docs/a.docx", "word/header1.xml")), "cat header");
    EXPECT_EQ(readFile(b), bBytes);
    EXPECT_EQ(readFile(d), dBytes);
    const cli::JsonValue out = json(r);
    const cli::JsonValue& a = document(out, "a.docx");
    ASSERT_TRUE(a.member("notPreviewed"));
    // The header's replacement was met as shown but was no longer in the
    // preview; row 4 was met with an unreplaced "APPLE" in its context.
    std::vector<std::string> notPreviewed;
    for (const auto& item : a.member("notPreviewed")->items)
        notPreviewed.push_back(std::to_string(item.member("row")->number) + " " + item.member("place")->text);
    EXPECT_EQ(notPreviewed, (std::vector<std::string>{"1 Header", "4 Body"}));
    // Three replacements were made in a.docx: row 1 in the body, row 2, and row 3's "Apple".
    EXPECT_EQ(a.member("replacements")->items.size(), 3u);
    EXPECT_EQ(document(out, "b.docx").member("error")->text, "The document changed after the preview");
    EXPECT_EQ(document(out, "d.docx").member("status")->text, "failed");
    // c.docx, unchanged and all approved, is replaced in full.
    EXPECT_EQ(visibleText(readPart(dir / "docs/c.docx", "word/document.xml")),
              "Box: dog in a boxno pear here, final-1999");
}

TEST_F(PreviewTest, PreviewChangesNoFileAndNoFolder) {
    doc("a.docx", {{"apple apple"}, "apple"});
    doc("sub/b.docx", {{"apple"}});
    dir.write("list.csv", listOf({{"apple", "pear", "Normal Search", true}}));
    const auto before = folderState(dir / "docs");
    // Backups and kept dates would each leave a trace; a preview leaves none.
    const CliResult r = cli({"--list", "@/list.csv", "--folder", "@/docs", "--subfolders", "--preview", "--backup",
                             "--keep-dates", "--jobs", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Four occurrences in two documents: two in a.docx's body, one in its header (row 1 has the
    // header flag) and one in b.docx.
    EXPECT_NE(r.out.find("to change: 2, occurrences: 4 (preview: nothing was saved)"), std::string::npos) << r.out;
    EXPECT_EQ(folderState(dir / "docs"), before);
}

TEST_F(PreviewTest, RefusesWhatAReplacingRunRefuses) {
    const fs::path locked = doc("locked.docx", {{"apple"}});
    // With write permission removed, both a replacing run and a preview must refuse the document
    // for the same reason.
    fs::permissions(locked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    dir.write("list.csv", listOf({{"apple", "pear"}}));
    const CliResult preview = cli({"--list", "@/list.csv", "--folder", "@/docs", "--preview", "--json"});
    const CliResult replace = cli({"--list", "@/list.csv", "--folder", "@/docs", "--json"});
    EXPECT_EQ(preview.exitCode, 1);
    const std::string reason = document(json(replace), "locked.docx").member("error")->text;
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
    // The preview gives the replacing run's text word for word, and exits 1 because one document
    // failed.
    EXPECT_EQ(document(json(preview), "locked.docx").member("error")->text, reason);
}

TEST_F(PreviewTest, SearchOnlyListsOccurrencesWithExactCountsBeyondTheListedOnes) {
    std::string many;
    for (int i = 0; i < 1003; ++i) many += "x ";
    doc("many.docx", {{many}});
    doc("one.docx", {{"one x\ttab"}});
    dir.write("list.csv", listOf({{"x", "y"}}));
    const CliResult r =
        cli({"--list", "@/list.csv", "--folder", "@/docs", "--search-only", "--json", "--occurrences", "@/table.csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const cli::JsonValue out = json(r);
    EXPECT_EQ(out.member("mode")->text, "search");
    const cli::JsonValue& many_ = document(out, "many.docx");
    // The count stays exact at 1003, while the listing stops at 1000 and records the 3 left out.
    EXPECT_EQ(many_.member("counts")->items[0].member("count")->number, 1003);
    EXPECT_EQ(many_.member("occurrences")->items.size(), 1000u);
    EXPECT_EQ(many_.member("occurrencesOmitted")->number, 3);
    const cli::JsonValue& one = document(out, "one.docx").member("occurrences")->items.at(0);
    EXPECT_EQ(one.member("before")->text, "one ");
    EXPECT_EQ(one.member("found")->text, "x");
    // In context, a tab is shown as → and the paragraph end as ¶.
    EXPECT_EQ(one.member("after")->text, "\u2192tab\u00b6");
    // Search-only occurrences carry no replacement member.
    EXPECT_EQ(one.member("replacement"), nullptr);
    // Nothing was searched twice or replaced.
    EXPECT_EQ(visibleText(readPart(dir / "docs/one.docx", "word/document.xml")), "one x\ttab");

    const std::string table = readFile(dir / "table.csv");
    size_t rows = 0;
    for (char c : table) rows += c == '\n';
    // 1002 newlines: one heading line, 1000 listed occurrences from many.docx and 1 from one.docx.
    EXPECT_EQ(rows, 1002u);  // the headings, many.docx's listed ones and one.docx's
    EXPECT_NE(table.find(path("docs/one.docx") + ",1,Body,1,one ,x,\u2192tab\u00b6"), std::string::npos) << table;

    dir.write("files.txt", path("docs/one.docx") + "\n");
    // The text report marks a found item as [x], with no arrow because nothing is replaced.
    const CliResult oneText = cli({"--list", "@/list.csv", "--files", "@/files.txt", "--search-only"});
    EXPECT_EQ(lines(oneText.out, "one.docx"),
              (std::vector<std::string>{"row 1 Body #1: \u2026one [x]\u2192tab\u00b6\u2026"}));
}

TEST_F(PreviewTest, APreviewBeyondTheListedOnesCountsAndNumbersEveryReplacement) {
    std::string many;
    for (int i = 0; i < 1003; ++i) many += "x ";
    doc("many.docx", {{many + "z"}});
    // The second row meets the text the first one left, past the listed ones.
    dir.write("list.csv", listOf({{"x", "y"}, {"z", "w"}}));
    const CliResult r = cli({"--list", "@/list.csv", "--folder", "@/docs", "--preview", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const cli::JsonValue out = json(r);
    const cli::JsonValue& d = document(out, "many.docx");
    EXPECT_EQ(d.member("counts")->items.at(0).member("count")->number, 1003);
    EXPECT_EQ(d.member("counts")->items.at(1).member("count")->number, 1);
    const auto& listed = d.member("replacements")->items;
    ASSERT_EQ(listed.size(), 1000u);
    // n numbers the replacements across the document's rows, so the 1000th listed one has n 1000.
    EXPECT_EQ(listed.back().member("n")->number, 1000);
    EXPECT_EQ(d.member("replacementsOmitted")->number, 4);  // three of the first row, the second row's one
    // The preview saved nothing: the body still holds the x's.
    EXPECT_EQ(visibleText(readPart(dir / "docs/many.docx", "word/document.xml")), many + "z");
}

// --list-limit moves the point past which a document's replacements or
// occurrences are only counted; 0 lists every one.
TEST_F(PreviewTest, TheListLimitDecidesHowManyAreListedAndTheCountsStayExact) {
    std::string many;
    for (int i = 0; i < 1003; ++i) many += "x ";
    doc("many.docx", {{many}});
    dir.write("list.csv", listOf({{"x", "y"}}));
    // Each case gives a mode, the limit arguments, how many items are expected in the list, and
    // the expected omitted count.
    struct Case {
        const char* mode;
        std::vector<std::string> limit;
        size_t listed;
        int64_t omitted;  // 0: no omitted count in the report
    };
    for (const Case& c :
         {Case{"--search-only", {"--list-limit", "0"}, 1003, 0}, Case{"--search-only", {"--list-limit=2"}, 2, 1001},
          Case{"--preview", {"--list-limit", "0"}, 1003, 0}, Case{"--preview", {"--list-limit", "1002"}, 1002, 1},
          Case{"--preview", {}, 1000, 3}}) {
        std::vector<std::string> args = {"--list", "@/list.csv", "--folder", "@/docs", "--json", c.mode};
        args.insert(args.end(), c.limit.begin(), c.limit.end());
        const CliResult r = cli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string listed = std::string(c.mode) == "--preview" ? "replacements" : "occurrences";
        const cli::JsonValue out = json(r);
        const cli::JsonValue& d = document(out, "many.docx");
        SCOPED_TRACE(std::string(c.mode) + " " + (c.limit.empty() ? "" : c.limit.back()));
        EXPECT_EQ(d.member("counts")->items.at(0).member("count")->number, 1003);
        const auto& items = d.member(listed)->items;
        ASSERT_EQ(items.size(), c.listed);
        // The last listed item's n equals the number listed, so numbering starts at 1.
        EXPECT_EQ(items.back().member("n")->number, static_cast<int64_t>(c.listed));
        const cli::JsonValue* omitted = d.member(listed + "Omitted");
        // A missing Omitted member counts as 0, which is what the cases with --list-limit 0
        // expect.
        EXPECT_EQ(omitted ? omitted->number : 0, c.omitted);
    }
}

// Approving a whole preview that listed every replacement makes them all,
// the ones past the default listing too; one that listed fewer makes only
// those and names the rest as not previewed.
TEST_F(PreviewTest, ApprovingEverythingListedMakesWhatAPlainRunMakes) {
    std::string many;
    for (int i = 0; i < 1003; ++i) many += "x ";
    doc("many.docx", {{many}});
    dir.write("list.csv", listOf({{"x", "y"}}));
    // plain gets an ordinary run. docs is previewed with --list-limit 0, so all 1003 are listed;
    // short uses the default listing of 1000.
    fs::copy(dir / "docs", dir / "plain", fs::copy_options::recursive);
    fs::copy(dir / "docs", dir / "short", fs::copy_options::recursive);
    ASSERT_EQ(cli({"--list", "@/list.csv", "--folder", "@/plain", "--no-journal"}).exitCode, 0);
    for (const char* folder : {"docs", "short"}) {
        const bool all = std::string(folder) == "docs";
        const std::string at = "@/" + std::string(folder);
        std::vector<std::string> preview = {"--list", "@/list.csv", "--folder", at, "--preview", "--json"};
        if (all) preview.insert(preview.end(), {"--list-limit", "0"});
        const CliResult p = cli(preview);
        ASSERT_EQ(p.exitCode, 0) << p.err;
        dir.write("preview.json", p.out);
        const CliResult approve = cli({"--list", "@/list.csv", "--folder", at, "--approve", "@/preview.json", "--json",
                                       "--no-journal", "--list-limit", "0"});
        ASSERT_EQ(approve.exitCode, 0) << approve.err;
        const cli::JsonValue out = json(approve);
        const cli::JsonValue& d = document(out, "many.docx");
        EXPECT_EQ(d.member("replacements")->items.size(), all ? 1003u : 1000u) << folder;
        EXPECT_EQ(d.member("notPreviewed")->items.size(), all ? 0u : 3u) << folder;
        // Only the preview that listed all 1003 makes the same bytes as the plain run; short makes
        // 1000 and names 3 as not previewed.
        EXPECT_EQ(readFile(dir / folder / "many.docx") == readFile(dir / "plain/many.docx"), all) << folder;
    }
}

TEST_F(PreviewTest, AnXlsxTableIsAWorkbook) {
    doc("a.docx", {{"apple"}});
    dir.write("list.csv", listOf({{"apple", "pear"}}));
    const CliResult r = cli({"--list", "@/list.csv", "--folder", "@/docs", "--preview", "--occurrences", "@/t.xlsx"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // An .xlsx workbook is a zip package, so the file starts with "PK".
    EXPECT_TRUE(readFile(dir / "t.xlsx").starts_with("PK"));
}

struct Refusal {
    const char* name;
    std::vector<std::string> args;  // added to --list @/list.csv --folder @/docs
    std::string preview;            // written as @/p.json; "*" is the real preview
    const char* message;
};

// Each case passes through a real preview first, then tries an invalid --approve or --occurrences
// and must exit 2.
class ApproveRefusalTest : public PreviewTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ApproveRefusalTest, ExitsTwoAndTouchesNothing) {
    doc("a.docx", {{"apple"}});
    doc("sub/b.docx", {{"apple"}});
    dir.write("list.csv", listOf({{"apple", "pear"}}));
    dir.write("other.csv", listOf({{"apple", "plum"}}));
    const CliResult preview = cli({"--list", "@/list.csv", "--folder", "@/docs", "--preview", "--json"});
    ASSERT_EQ(preview.exitCode, 0);
    const std::string& given = GetParam().preview;
    // "*" selects the real preview just made; any other text has "@" replaced so that paths point
    // into this folder.
    dir.write("p.json", given == "*" ? preview.out : replaceAll(given, "@", dir.path().string()));
    const auto before = folderState(dir / "docs");
    std::vector<std::string> args = {"--list", "@/list.csv", "--folder", "@/docs"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const CliResult r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // The refusal comes before any document is opened for writing: nothing in docs changes, not
    // even a time.
    EXPECT_EQ(folderState(dir / "docs"), before);
}

// In order: a different list; --subfolders added; a report of mode replace; broken JSON; a missing
// file; a document without sha256; a replacement whose place is unknown; --approve with --preview;
// a table that is neither .csv nor .xlsx.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApproveRefusalTest,
    ::testing::Values(
        Refusal{"OtherList", {"--approve", "@/p.json", "--list", "@/other.csv"}, "*", "another search/replace list"},
        Refusal{"OtherOptions", {"--approve", "@/p.json", "--subfolders"}, "*", "other documents or options"},
        Refusal{"NotAPreview",
                {"--approve", "@/p.json"},
                "{\"mode\": \"replace\", \"documents\": []}",
                "is not the --json report of a --preview run"},
        Refusal{"NotJson", {"--approve", "@/p.json"}, "{\"mode\": \"preview\",", "is not a JSON report"},
        Refusal{"Missing", {"--approve", "@/none.json"}, "*", "could not be read"},
        Refusal{"NoDigest",
                {"--approve", "@/p.json"},
                "{\"mode\": \"preview\", \"list\": \"\", \"options\": \"\", \"documents\": [{\"path\": "
                "\"@/docs/a.docx\", \"status\": \"changed\", \"counts\": [], \"replacements\": []}]}",
                "has no digest"},
        Refusal{"UnknownPlace",
                {"--approve", "@/p.json"},
                "{\"mode\": \"preview\", \"list\": \"\", \"options\": \"\", \"documents\": [{\"path\": "
                "\"@/docs/a.docx\", \"status\": \"changed\", \"sha256\": "
                "\"0000000000000000000000000000000000000000000000000000000000000000\", \"replacements\": "
                "[{\"row\": 1, \"place\": \"Attic\", \"n\": 1, \"before\": \"\", \"found\": \"apple\", "
                "\"replacement\": \"pear\", \"after\": \"\"}]}]}",
                "without a valid row, place"},
        Refusal{"WithPreview", {"--approve", "@/p.json", "--preview"}, "*", "cannot be used with --preview"},
        Refusal{"TableOfAnotherKind", {"--preview", "--occurrences", "@/t.pdf"}, "*", "a .csv or .xlsx file"}),
    [](const auto& info) { return std::string(info.param.name); });

// A corpus of real documents: a preview that lists every replacement leaves
// every document as it was, and approving all of it gives, document for
// document, the bytes of a plain replacing run.
class CorpusPreviewTest : public PreviewTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The documents of the corpus named, copied to be written; false when there are none here.
    bool copyCorpus(const fs::path& to, std::string& why) {
        // "shared" copies the checked-in corpus. Any other parameter makes the benchmark corpus
        // instead.
        const std::string name = GetParam();
        if (name == "shared") {
            const fs::path corpus = fs::path(TARNWICK_SHARED_DIR) / "corpus" / "docx";
            if (!fs::is_directory(corpus)) {
                why = "no shared corpus at " + corpus.string();
                return false;
            }
            fs::copy(corpus, to, fs::copy_options::recursive);
            // The corpus is read-only; its copies are to be written.
            for (const auto& e : fs::recursive_directory_iterator(to))
                fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
            return true;
        }
        // The benchmarks' generated documents (seeded: the same every time).
        const std::string command = "/usr/bin/python3 '" + std::string(TARNWICK_SOURCE_DIR) +
                                    "/bench/make_corpus.py' '" + to.string() +
                                    "' 12 --subfolders 3 --pages 3-5 > /dev/null 2>&1";
        // Any nonzero status from the shell, for example with python3 or its module missing, skips
        // the test instead of failing it.
        if (std::system(command.c_str()) != 0) {
            why = "the bench corpus cannot be made here (python3 with python-docx)";
            return false;
        }
        return true;
    }
};

TEST_P(CorpusPreviewTest, PreviewAndApproveAllMatchAPlainRun) {
    std::string why;
    if (!copyCorpus(dir / "docs", why)) GTEST_SKIP() << why;
    fs::copy(dir / "docs", dir / "plain", fs::copy_options::recursive);
    // Row 2 meets what row 1 made, row 3 swaps two adjacent digits, and row 4 only matches a
    // lower-case e.
    dir.write("list.csv", listOf({{"the", "THE", "Normal Search", true, true},
                                  {"THE document", "the text", "Normal Search", true, true},
                                  {"([0-9])([0-9])", "\\2\\1", "Use Wildcards"},
                                  {"e", "ee", "Normal Search", false, false, true}}));
    const auto before = folderState(dir / "docs");
    const CliResult preview = cli({"--list", "@/list.csv", "--folder", "@/docs", "--subfolders", "--preview", "--json",
                                   "--jobs", "2", "--list-limit", "0"});
    // An exit code of 1 is allowed because some corpus documents may fail, but the preview must
    // still change nothing.
    ASSERT_LE(preview.exitCode, 1) << preview.err;
    EXPECT_EQ(folderState(dir / "docs"), before);
    dir.write("preview.json", preview.out);
    // Documents past the default listing are what the check is about.
    size_t pastTheDefault = 0;
    const cli::JsonValue previewed = json(preview);
    for (const auto& d : previewed.member("documents")->items) {
        // With --list-limit 0, no document may report any replacement as omitted.
        EXPECT_EQ(d.member("replacementsOmitted"), nullptr);
        if (const cli::JsonValue* listed = d.member("replacements"))
            pastTheDefault += listed->items.size() > kMaxListedRecords ? 1 : 0;
    }
    EXPECT_GT(pastTheDefault, 0u);
    const CliResult approve = cli({"--list", "@/list.csv", "--folder", "@/docs", "--subfolders", "--approve",
                                   "@/preview.json", "--json", "--jobs", "2", "--no-journal"});
    const CliResult plain =
        cli({"--list", "@/list.csv", "--folder", "@/plain", "--subfolders", "--json", "--jobs", "2", "--no-journal"});
    const cli::JsonValue approved = json(approve), made = json(plain);
    EXPECT_GT(made.member("changeCount")->number, 0);
    // The approving run must make as many changes as the plain run, with none not previewed.
    EXPECT_EQ(approved.member("changeCount")->number, made.member("changeCount")->number);
    for (const auto& d : approved.member("documents")->items) {
        const cli::JsonValue* notPreviewed = d.member("notPreviewed");
        EXPECT_TRUE(!notPreviewed || notPreviewed->items.empty()) << d.member("path")->text;
    }
    // Every file of plain must be present in docs and alike apart from run times.
    EXPECT_EQ(expectSameDocuments(dir / "docs", dir / "plain"), folderBytes(dir / "plain").size());
}

// The test is named after its corpus: shared or bench.
INSTANTIATE_TEST_SUITE_P(Corpora, CorpusPreviewTest, ::testing::Values("shared", "bench"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tarnwick
