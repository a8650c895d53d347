// The run journal through tarnwick-cli: the report names the run, --runs
// lists it, --undo puts its documents back (also when an earlier undo was
// killed part way), --no-journal keeps none.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>

#include "CliRunner.h"
#include "InProcessCli.h"
#include "ListRows.h"
#include "support/DocxContent.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runCliInProcess;
using testing::TempFolder;

// Each test gets its own temporary folder holding a one-row list that replaces "apple" by "pear"
// in the body only, plus an empty docs folder. The state member names dir/state as XDG_STATE_HOME,
// and runs() looks for the journal beneath it.
class JournalCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("list.csv", std::string(testing::kHeadings) + testing::listRow("apple", "pear"));
        fs::create_directories(dir / "docs");
    }

    // Writes a document whose body is one paragraph holding text, and returns its path so the test
    // can compare bytes before and after.
    fs::path doc(const std::string& name, const std::string& text) {
        const fs::path path = dir / "docs" / name;
        testing::writeDocx(path, {{text}});
        return path;
    }

    // Every call is a full replacing run over the list and the docs folder. The extra options come
    // after the fixed ones, and the journal is kept unless those options say otherwise.
    testing::InProcessResult replace(std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--list", (dir / "list.csv").string(), "--folder", (dir / "docs").string()};
        args.insert(args.end(), more.begin(), more.end());
        return runCliInProcess(args);
    }

    // The id the text report's last line gives.
    static std::string undoId(const std::string& report) {
        const std::string prefix = "To undo this run: tarnwick-cli --undo ";
        // rfind takes the last match, so an earlier mention of the prefix in the report cannot
        // win. An empty result means the report offered no undo, which later tests read as "no
        // journal kept".
        const size_t at = report.rfind(prefix);
        if (at == std::string::npos) return {};
        const size_t end = report.find('\n', at);
        // If no newline follows, end is npos and substr takes the rest of the report; this
        // expectation then fails and names the cause.
        EXPECT_EQ(end, report.size() - 1) << "the undo line is the report's last";
        return report.substr(at + prefix.size(), end - at - prefix.size());
    }

    TempFolder dir;
    // Members are built in declaration order, so dir exists before state builds its path from it.
    testing::ScopedEnv state{"XDG_STATE_HOME", (dir / "state").c_str()};
    // The journal keeps one directory per run here, named by the id the report gives.
    fs::path runs() const { return dir / "state" / "tarnwick" / "runs"; }
};

// b.docx holds two matches and c.docx none, so the run changes two of the three documents, and
// undo must give both back byte for byte.
TEST_F(JournalCliTest, TheReportNamesTheRunThatUndoPutsBack) {
    const fs::path a = doc("a.docx", "apple");
    const fs::path b = doc("b.docx", "apple and apple");
    doc("c.docx", "no fruit");
    const std::string aBefore = readFile(a), bBefore = readFile(b);

    const auto run = replace();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string id = undoId(run.out);
    ASSERT_FALSE(id.empty()) << run.out;
    // The id in the report is the name of the run's journal directory.
    EXPECT_TRUE(fs::is_directory(runs() / id));
    EXPECT_NE(readFile(a), aBefore);

    const auto listed = runCliInProcess({"--runs"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.out.find(id), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("folder " + (dir / "docs").string()), std::string::npos) << listed.out;
    // c.docx had nothing to replace, so only a and b are counted.
    EXPECT_NE(listed.out.find("documents changed: 2"), std::string::npos) << listed.out;
    const auto listedJson = runCliInProcess({"--runs", "--json"});
    EXPECT_NE(listedJson.out.find("\"run\": \"" + id + "\""), std::string::npos) << listedJson.out;
    EXPECT_NE(listedJson.out.find("\"documents\": 2"), std::string::npos) << listedJson.out;

    const auto undone = runCliInProcess({"--undo", id});
    EXPECT_EQ(undone.exitCode, 0) << undone.err;
    EXPECT_NE(undone.out.find(a.string() + " - Restored\n"), std::string::npos) << undone.out;
    EXPECT_NE(undone.out.find(b.string() + " - Restored\n"), std::string::npos) << undone.out;
    EXPECT_EQ(readFile(a), aBefore);
    EXPECT_EQ(readFile(b), bBefore);

    // "last" names the same run again. Both documents already hold their recorded originals, so
    // they count as unchanged rather than restored, and the exit code stays 0.
    const auto again = runCliInProcess({"--undo", "last", "--json"});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("\"restored\": 0, \"unchanged\": 2, \"left\": 0"), std::string::npos) << again.out;
}

TEST_F(JournalCliTest, ADocumentChangedSinceTheRunIsLeftWithAFailureStatus) {
    const fs::path a = doc("a.docx", "apple");
    const fs::path b = doc("b.docx", "apple");
    const std::string aBefore = readFile(a);
    const auto run = replace({"--json"});
    const size_t at = run.out.find("\"run\": \"");
    ASSERT_NE(at, std::string::npos) << run.out;
    // 8 is the length of the text "run": " found above; the id runs up to the next quote.
    const std::string id = run.out.substr(at + 8, run.out.find('"', at + 8) - at - 8);
    // Rewriting b gives it bytes that differ from what the run left, which is what undo checks
    // before restoring.
    testing::writeDocx(b, {{"rewritten"}});
    const std::string bEdited = readFile(b);

    const auto undone = runCliInProcess({"--undo", id});
    EXPECT_EQ(undone.exitCode, 1);
    EXPECT_NE(undone.out.find("Left untouched:\n" + b.string() + " - The document changed after the run\n"),
              std::string::npos)
        << undone.out;
    // a.docx is still restored, so one document that changed does not stop the others.
    EXPECT_EQ(readFile(a), aBefore);
    EXPECT_EQ(readFile(b), bEdited);
    // A repeated undo gives the same refusal, now in JSON, so b's state is stable and the exit
    // code is still 1.
    const auto json = runCliInProcess({"--undo", id, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_NE(json.out.find("\"status\": \"left\", \"reason\": \"The document changed after the run\""),
              std::string::npos)
        << json.out;
}

// Each option must run without ever creating dir/state. Afterwards a run that finds nothing must
// keep no run either.
TEST_F(JournalCliTest, RunsThatKeepNoJournalWriteNothing) {
    const fs::path a = doc("a.docx", "apple");
    for (const char* option : {"--no-journal", "--search-only"}) {
        const auto run = replace({option, "--json"});
        EXPECT_EQ(run.exitCode, 0) << option << run.err;
        EXPECT_EQ(run.out.find("\"run\""), std::string::npos) << option << run.out;
        EXPECT_FALSE(fs::exists(dir / "state")) << option;
        // Puts "apple" back so that the next option also meets a document to change.
        testing::writeDocx(a, {{"apple"}});
    }
    // A run that changes nothing has nothing to undo.
    doc("a.docx", "no fruit");
    const auto run = replace();
    EXPECT_EQ(undoId(run.out), "") << run.out;
    // fs::is_empty throws when the path does not exist, so this asserts that the journal root was
    // created and holds no run directory.
    EXPECT_TRUE(fs::is_empty(runs()));
}

// Each round changes a.docx's text so that every run has something to change. The third run's
// limit of "2" must leave only the two newest runs, removing ids[0].
TEST_F(JournalCliTest, TheJournalLimitRemovesOlderRuns) {
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        doc("a.docx", "apple " + std::to_string(i));
        ids.push_back(undoId(replace({"--journal-limit", i < 2 ? "20,5G" : "2"}).out));
    }
    EXPECT_FALSE(fs::exists(runs() / ids[0]));
    EXPECT_TRUE(fs::exists(runs() / ids[1]));
    EXPECT_TRUE(fs::exists(runs() / ids[2]));
}

// Every case is a usage error: exit code 2, a message on stderr, no document touched and no
// journal root created.
TEST_F(JournalCliTest, WrongJournalOptionsStopBeforeAnything) {
    doc("a.docx", "apple");
    const std::string original = readFile(dir / "docs" / "a.docx");
    const std::string list = (dir / "list.csv").string();
    const std::string folder = (dir / "docs").string();
    // A zero limit, two limits each spoiling one half of the form accepted in the test above,
    // --runs with --folder, --undo with --list, --runs with --undo, --undo without an id, and an
    // id with no run behind it.
    const std::vector<std::vector<std::string>> cases = {
        {"--list", list, "--folder", folder, "--journal-limit", "0"},
        {"--list", list, "--folder", folder, "--journal-limit", "ten,5G"},
        {"--list", list, "--folder", folder, "--journal-limit", "20,5Q"},
        {"--runs", "--folder", folder},
        {"--undo", "last", "--list", list},
        {"--runs", "--undo", "last"},
        {"--undo"},
        {"--undo", "no-such-run"},
    };
    for (const auto& args : cases) {
        const auto r = runCliInProcess(args);
        // args.back() names the failing case in the message.
        EXPECT_EQ(r.exitCode, 2) << args.back() << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_EQ(readFile(dir / "docs" / "a.docx"), original);
    // Even the lookups behind --undo last and an unknown id must leave no journal root behind.
    EXPECT_FALSE(fs::exists(runs())) << "no run took place";
}

// An undo killed at random moments: every document is either as the run
// left it or back as it was, and a second undo finishes the job.
TEST_F(JournalCliTest, AnUndoKilledPartWayLeavesEachDocumentWholeAndCanBeFinished) {
    // Enough documents that a kill 5 to 150 ms into the undo can land while it is still working.
    constexpr int kDocuments = 300;
    // A fixed seed makes the kill moments repeat from one run of the test to the next.
    std::mt19937 random(20261217);
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(dir / "docs");
        fs::create_directories(dir / "docs");
        // The documents are copies of one model, so writing packages stays cheap even with 300
        // documents.
        testing::writeDocx(dir / "model.docx", {{"apple " + std::to_string(round), "more apple"}});
        std::map<fs::path, std::string> originals, changed;
        for (int i = 0; i < kDocuments; ++i) {
            const fs::path p = dir / "docs" / ("d" + std::to_string(i) + ".docx");
            fs::copy_file(dir / "model.docx", p);
            originals[p] = readFile(p);
        }
        // Each round is a fresh replacing run with its own journal id.
        const std::string id = undoId(replace().out);
        ASSERT_FALSE(id.empty());
        // changed holds each document as the run left it, the only state other than the original
        // that an interrupted undo may leave behind.
        for (const auto& [path, before] : originals) changed[path] = readFile(path);

        // A separate process, unlike runCliInProcess, so that SIGKILL ends the undo and not the
        // test.
        testing::CliProcess undo({"--undo", id}, dir.path());
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(5, 150)(random)));
        // SIGKILL cannot be caught, so the undo gets no chance to finish the document in hand.
        undo.kill(SIGKILL);
        undo.wait();
        int restored = 0;
        for (const auto& [path, before] : originals) {
            const std::string now = readFile(path);
            EXPECT_TRUE(now == before || now == changed[path]) << path;
            // restored is used only in the failure message of the finishing undo.
            restored += now == before;
        }

        // The same id must finish the job and exit 0, so the journal has to survive an undo that
        // was killed part way.
        const auto finish = runCliInProcess({"--undo", id});
        EXPECT_EQ(finish.exitCode, 0) << finish.out << finish.err << " (" << restored << " restored before)";
        for (const auto& [path, before] : originals) EXPECT_EQ(readFile(path), before) << path;
    }
}

}  // namespace
}  // namespace tarnwick
