// A run over several workers starts on the first documents its walk finds,
// while the walk goes on, and still hands its reports on in run order, none
// before the run's size is known.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FolderRunFixture.h"
#include "base/Utf.h"
#include "run/ParallelRun.h"
#include "run/RunFlags.h"
#include "run/RunWalk.h"
#include "run/WordConnector.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/ReportRecorder.h"

namespace tarnwick {
namespace {

using testing::readPart;
using testing::visibleText;
using testing::writeDocx;

class ParallelRunTest : public testing::FolderRunTest {
protected:
    std::string bodyOf(const std::string& relative) {
        return visibleText(readPart(dir / "docs" / relative, "word/document.xml"));
    }
};

// The calling thread is still in the walk's last step when it announces the
// run's size; a worker has meanwhile replaced the first document. Were the
// workers started only after the walk, the hook would wait in vain.
TEST_F(ParallelRunTest, TheWorkersProcessDocumentsBeforeTheWalkEnds) {
    std::filesystem::create_directories(dir / "docs" / "sub");
    writeDocx(dir / "docs" / "a.docx", {{"apple"}});
    writeDocx(dir / "docs" / "sub" / "b.docx", {{"apple"}});
    ParallelRunOptions options;
    options.jobs = 2;
    ParallelRunHooks hooks;
    bool replacedDuringWalk = false;
    hooks.planned = [&](int32_t totalFiles) {
        EXPECT_EQ(totalFiles, 2);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until && !replacedDuringWalk) {
            replacedDuringWalk = bodyOf("a.docx") == "pear";
            if (!replacedDuringWalk) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    const ParallelRunResult result = runParallel(app, app.Items(), options, messages, hooks);
    EXPECT_TRUE(replacedDuringWalk);
    EXPECT_EQ(result.processedCount, 2);
    EXPECT_EQ(bodyOf("sub/b.docx"), "pear");
}

TEST_F(ParallelRunTest, ReportsComeAfterTheRunsSizeAndInWalkOrder) {
    // Many folders, so that the walk and the workers overlap.
    for (int folder = 0; folder < 6; ++folder) {
        std::filesystem::create_directories(dir / "docs" / ("f" + std::to_string(folder)));
        for (int i = 0; i < 5; ++i)
            writeDocx(dir / "docs" / ("f" + std::to_string(folder)) / ("d" + std::to_string(i) + ".docx"),
                      {{i % 2 ? "apple" : "plum"}});
    }
    dir.write("docs/~$d0.docx", "owner");
    int32_t total = 0;
    const auto walkOrder = planRun(app.CurrentProject(), total);
    ASSERT_TRUE(walkOrder);
    ASSERT_EQ(walkOrder->size(), 31u);

    for (const unsigned jobs : {1u, 2u, 4u}) {
        SCOPED_TRACE(jobs);
        ParallelRunOptions options;
        options.jobs = jobs;
        options.settings.mode = RunMode::SearchOnly;
        ParallelRunHooks hooks;
        bool planned = false;
        std::vector<std::u16string> delivered;
        std::vector<int32_t> counts;
        hooks.planned = [&](int32_t totalFiles) {
            EXPECT_TRUE(delivered.empty());
            EXPECT_EQ(totalFiles, 30);
            planned = true;
        };
        hooks.deliver = [&](const ReportEvent& event) {
            EXPECT_TRUE(planned);
            // A document may be reported more than once, its reports together.
            if (delivered.empty() || delivered.back() != event.path) delivered.push_back(event.path);
            counts.push_back(event.curFileCount);
        };
        const ParallelRunResult result = runParallel(app, app.Items(), options, messages, hooks);
        EXPECT_EQ(result.totalFiles, 30);
        EXPECT_EQ(result.processedCount, 30);
        std::vector<std::u16string> expected;
        for (const RunItem& item : *walkOrder) expected.push_back(item.path);
        EXPECT_EQ(delivered, expected);
        // The finished count runs up one document at a time, as with one job.
        for (size_t i = 1; i < counts.size(); ++i) EXPECT_GE(counts[i], counts[i - 1]);
        EXPECT_EQ(counts.back(), 30);
    }
}

// A stop asked for while the walk is under way ends the walk too: the
// folders it had not reached are neither processed nor counted.
TEST_F(ParallelRunTest, AStopDuringTheWalkEndsTheWalk) {
    for (int folder = 0; folder < 6; ++folder) {
        std::filesystem::create_directories(dir / "docs" / ("f" + std::to_string(folder)));
        for (int i = 0; i < 5; ++i)
            writeDocx(dir / "docs" / ("f" + std::to_string(folder)) / ("d" + std::to_string(i) + ".docx"), {{"apple"}});
    }
    ParallelRunOptions options;
    options.jobs = 2;
    ParallelRunHooks hooks;
    bool planned = false;
    int32_t announced = -1;
    // The first poll comes with the first document the walk finds.
    hooks.poll = [&](int32_t, const std::u16string&) {
        if (!planned) gCancelRun = true;
    };
    hooks.planned = [&](int32_t totalFiles) {
        planned = true;
        announced = totalFiles;
    };
    const ParallelRunResult result = runParallel(app, app.Items(), options, messages, hooks);
    EXPECT_TRUE(planned);
    EXPECT_GE(announced, 1);
    EXPECT_LT(announced, 5);  // not even the first folder's other documents
    EXPECT_EQ(result.totalFiles, announced);
    EXPECT_LE(result.processedCount, announced);
    EXPECT_EQ(bodyOf("f5/d4.docx"), "apple");
}

TEST_F(ParallelRunTest, AnEmptyTreeStartsNoWorkerAndStillAnnouncesItsSize) {
    std::filesystem::create_directories(dir / "docs" / "empty");
    ParallelRunOptions options;
    options.jobs = 4;
    ParallelRunHooks hooks;
    int announced = -1;
    int polls = 0;
    hooks.planned = [&](int32_t totalFiles) { announced = totalFiles; };
    hooks.poll = [&](int32_t done, const std::u16string& latest) {
        ++polls;
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(latest.empty());
    };
    const ParallelRunResult result = runParallel(app, app.Items(), options, messages, hooks);
    EXPECT_TRUE(result.planned);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(result.processedCount, 0);
    EXPECT_GE(polls, 1);
}

// A path list that names what is no regular file (a FIFO, a link to a
// device, a folder) and one document three times (twice as written, once
// through a link): the odd lines and the repeats are reported as failed with
// their reason and never opened, the document is processed once, and one job
// and two report the same.
TEST_F(ParallelRunTest, OddAndRepeatedLinesOfAListFailAlikeForAnyNumberOfJobs) {
    std::filesystem::create_directories(dir / "docs" / "folder.docx");
    ASSERT_EQ(mkfifo((dir / "docs" / "pipe.docx").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "docs" / "zero.docx");
    std::filesystem::create_symlink(dir / "docs" / "a.docx", dir / "docs" / "link.docx");
    std::string list;
    for (const char* name : {"a.docx", "pipe.docx", "zero.docx", "folder.docx", "a.docx", "link.docx", "b.docx"})
        list += (dir / "docs" / name).string() + "\n";
    dir.write("list.txt", list);
    auto& project = app.CurrentProject();
    project.IsScanFolder = false;
    project.GetFileNameFromTextFile = dir.u16("list.txt");
    // Processed twice, a document would read "apple pie pie".
    (*app.Items().begin())->ReplaceWith = u"apple pie";

    struct Line {
        std::u16string path;
        bool failed;
        std::u16string reason;
        bool operator==(const Line&) const = default;
    };
    // A document may be reported more than once, its reports together.
    auto add = [](std::vector<Line>& lines, const ReportEvent& event) {
        if (lines.empty() || lines.back().path != event.path) lines.push_back({event.path, event.failed, event.reason});
    };
    auto fresh = [&] {
        for (const char* name : {"a.docx", "b.docx"}) writeDocx(dir / "docs" / name, {{"apple"}});
    };

    fresh();
    std::vector<Line> oneJob;
    {
        WordConnector connector;
        testing::ReportRecorder recorder{connector};
        connector.setListener(&recorder);
        connector.setMessages(&messages);
        connector.StartReplace(app, app.Items());
        EXPECT_EQ(connector.totalFiles, 7);
        EXPECT_EQ(connector.ProcessedCount, 2);
        for (const auto& event : recorder.reports) add(oneJob, event);
    }
    EXPECT_EQ(bodyOf("a.docx"), "apple pie");
    EXPECT_EQ(bodyOf("b.docx"), "apple pie");
    ASSERT_EQ(oneJob.size(), 7u);
    EXPECT_FALSE(oneJob[0].failed);
    for (const size_t at : {1u, 2u, 3u}) {
        EXPECT_TRUE(oneJob[at].failed) << at;
        EXPECT_EQ(oneJob[at].reason, u"not a regular file") << at;
    }
    for (const size_t at : {4u, 5u}) {
        EXPECT_TRUE(oneJob[at].failed) << at;
        EXPECT_NE(oneJob[at].reason.find(u"listed twice"), std::u16string::npos) << text::toUtf8(oneJob[at].reason);
        EXPECT_NE(oneJob[at].reason.find(dir.u16("docs/a.docx")), std::u16string::npos);
    }
    EXPECT_FALSE(oneJob[6].failed);

    fresh();
    std::vector<Line> twoJobs;
    ParallelRunOptions options;
    options.jobs = 2;
    ParallelRunHooks hooks;
    hooks.deliver = [&](const ReportEvent& event) { add(twoJobs, event); };
    const ParallelRunResult result = runParallel(app, app.Items(), options, messages, hooks);
    EXPECT_EQ(result.totalFiles, 7);
    EXPECT_EQ(result.processedCount, 2);
    EXPECT_EQ(bodyOf("a.docx"), "apple pie");
    EXPECT_TRUE(twoJobs == oneJob);
}

}  // namespace
}  // namespace tarnwick
