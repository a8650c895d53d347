// A run stopped from outside, at random moments: killed outright, or
// stopped with Ctrl+C or SIGTERM. Every document must be either
// byte-identical to before or completely processed and valid.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <random>

#include "CliRunner.h"
#include "base/Utf.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Application.h"

namespace tarnwick {
namespace {

using testing::CliProcess;
using testing::CliResult;
using testing::readFile;
using testing::TempFolder;

// Enough documents that a run outlasts the moment a test stops it, also on
// an idle machine where small documents go by at a thousand a second.
constexpr int kDocuments = 1000;

class StoppedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("list.csv",
                  "Find What,Replace With,Search Type,Search Location body,Search Location Header,Search Location "
                  "footer,Search Location Hyperlink Addresses,Search Location shape\\textboxes,Search Location builtin "
                  "properties ,Search Location custom properties ,Search Location bookmark name,Search Location "
                  "dropdown choices ,MatchCase,Find Whole Word Only,Inside Field Codes,Replace First Only\r\n"
                  "apple,pear,Normal Search,True,True,False,False,False,False,False,False,False,True,True,False,"
                  "False\r\n");
        // Seven kinds of document, copied: writing packages is the slow part of the set-up.
        for (int kind = 0; kind < 7; ++kind) {
            std::vector<std::string> paragraphs;
            for (int p = 0; p <= kind; ++p) paragraphs.push_back("apple " + std::to_string(kind * 10 + p) + " apple");
            testing::writeDocx(dir / ("kind" + std::to_string(kind) + ".docx"), {paragraphs, "apple header"});
        }
        for (int i = 0; i < kDocuments; ++i) {
            const auto path = dir / "docs" / ("f" + std::to_string(i % 4)) / ("doc" + std::to_string(i) + ".docx");
            std::filesystem::create_directories(path.parent_path());
            std::filesystem::copy_file(dir / ("kind" + std::to_string(i % 7) + ".docx"), path);
            originals[path] = readFile(path);
        }
    }

    std::vector<std::string> args(const char* jobs) const {
        return {"--no-progress", "--json", "--list", (dir / "list.csv").string(), "--folder", (dir / "docs").string(),
                "--subfolders",  "--jobs", jobs};
    }

    // Counts untouched and processed documents; fails on anything else.
    std::pair<int, int> check() {
        int untouched = 0, processed = 0;
        for (const auto& [path, before] : originals) {
            // A backup is written whole too: the original, or a complete copy of a processed document.
            const auto backup = std::filesystem::path(path.string() + ".bak");
            if (std::filesystem::exists(backup) && readFile(backup) != before) {
                EXPECT_NO_THROW(testing::readPart(backup, "word/document.xml")) << backup;
            }
            const std::string now = readFile(path);
            if (now == before) {
                ++untouched;
                continue;
            }
            word::Application app;
            try {
                word::Document& d = app.Documents().Open(text::fromUtf8(path.string()));
                const std::u16string body = d.Range().Text();
                EXPECT_EQ(body.find(u"apple"), std::u16string::npos) << path;
                EXPECT_NE(body.find(u"pear"), std::u16string::npos) << path;
                EXPECT_EQ(d.Sections(1).Headers().Item(1).Range().Text(), u"pear header\r") << path;
                ++processed;
            } catch (const std::exception& e) {
                ADD_FAILURE() << path << " is neither untouched nor a valid processed document: " << e.what();
            }
        }
        return {untouched, processed};
    }

    // Files that are not documents of the run (a save cut short may leave its
    // temporary file): none may look like a document a later run would take.
    void checkLeftovers() {
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "docs")) {
            if (!e.is_regular_file() || originals.count(e.path()) || e.path().extension() == ".bak") continue;
            const std::string ext = e.path().extension().string();
            EXPECT_TRUE(ext != ".docx" && ext != ".docm" && ext != ".dotx" && ext != ".dotm") << e.path();
        }
    }

    TempFolder dir{TempFolder::ProgramFolder};
    std::map<std::filesystem::path, std::string> originals;
};

TEST_F(StoppedRunTest, KilledAtRandomMomentsLeavesNoDocumentHalfWritten) {
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> delayMs(20, 200);
    int lastProcessed = 0;
    // Later rounds wait longer, so that some documents are done before the
    // end even on a slow machine; the moment of the kill stays random.
    for (int round = 0; round < 6 && (round < 3 || lastProcessed == 0); ++round) {
        CliProcess run(args(round % 2 ? "2" : "1"), dir.path());
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng) + 100 * round));
        run.kill(SIGKILL);
        run.wait();
        const auto [untouched, processed] = check();
        EXPECT_EQ(untouched + processed, kDocuments);
        EXPECT_GE(processed, lastProcessed);  // a processed document never goes back
        lastProcessed = processed;
    }
    EXPECT_GT(lastProcessed, 0) << "no run got as far as one document";
    checkLeftovers();
}

TEST_F(StoppedRunTest, StopSignalEndsTheRunAfterTheDocumentsInHand) {
    int processedBefore = 0;
    for (const auto& [jobs, stop] :
         {std::pair{"1", SIGINT}, std::pair{"2", SIGINT}, std::pair{"1", SIGTERM}, std::pair{"2", SIGTERM}}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs + ", signal " + std::to_string(stop));
        CliProcess run(args(jobs), dir.path());
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        run.kill(stop);
        const CliResult r = run.wait();
        EXPECT_FALSE(r.timedOut);
        const auto [untouched, processed] = check();
        EXPECT_EQ(untouched + processed, kDocuments);
        if (r.signal == stop) {  // arrived before the program could catch it: nothing was begun
            EXPECT_EQ(processed, processedBefore);
            continue;
        }
        // The report lists the documents this run finished: those it changed
        // now, and those an earlier run had changed already.
        size_t changed = 0;
        for (size_t at = r.out.find("\"changed\""); at != std::string::npos; at = r.out.find("\"changed\"", at + 1))
            ++changed;
        EXPECT_EQ(static_cast<int>(changed), processed - processedBefore) << r.out;
        processedBefore = processed;
        if (r.exitCode == 0) continue;  // the run was over before the signal arrived
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
        EXPECT_LT(processed, kDocuments);
    }
}

TEST_F(StoppedRunTest, SecondStopSignalEndsTheProcessAtOnce) {
    CliProcess run(args("2"), dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Two kinds of signal, so that the second cannot merge with the first
    // while that one is still pending.
    run.kill(SIGINT);
    run.kill(SIGTERM);
    const CliResult r = run.wait();
    EXPECT_FALSE(r.timedOut);
    EXPECT_TRUE(r.exitCode == 128 + SIGINT || r.exitCode == 128 + SIGTERM) << r.exitCode << " " << r.err;
    EXPECT_EQ(r.signal, 0);
    const auto [untouched, processed] = check();
    EXPECT_EQ(untouched + processed, kDocuments);
    checkLeftovers();
}

// A worker that waits on a document (a pipe named like one) holds the run
// after the first stop signal; the second one still ends it.
TEST_F(StoppedRunTest, SecondStopSignalEndsARunHeldByABlockedWorker) {
    const auto pipe = dir / "docs" / "a-pipe.docx";  // first in the run
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    CliProcess run(args("2"), dir.path());
    // Opened for writing once the program reads it, and never written: its
    // reader stays blocked for as long as the test wants.
    int writer = -1;
    while (writer < 0 && !run.finished()) {
        writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (writer < 0) {
        run.wait();
        GTEST_SKIP() << "the run never read the pipe, so no worker was blocked";
    }
    run.kill(SIGTERM);
    for (int i = 0; i < 500 && run.errorOutput().find("stopping") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const bool heldByTheWorker = !run.finished();
    run.kill(SIGTERM);
    const CliResult r = run.wait(std::chrono::seconds(30));
    ::close(writer);
    EXPECT_FALSE(r.timedOut) << "a second SIGTERM did not end the run";
    EXPECT_NE(r.err.find("stopping after the documents in hand"), std::string::npos) << r.err;
    if (heldByTheWorker) {
        EXPECT_EQ(r.exitCode, 128 + SIGTERM) << r.err;
    }
    const auto [untouched, processed] = check();
    EXPECT_EQ(untouched + processed, kDocuments);
}

}  // namespace
}  // namespace tarnwick
