// A run over several workers starts on the first documents its walk finds,
// while the walk goes on, and still hands its reports on in run order, none
// before the run's size is known.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "app/RecordingMessages.h"
#include "base/Utf.h"
#include "run/FileSelection.h"
#include "run/ParallelRun.h"
#include "run/RunFlags.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::readPart;
using testing::TempFolder;
using testing::visibleText;
using testing::writeDocx;

class ParallelRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCancelRun = false;
        gSearchOnly = false;
        auto& project = app.CurrentProject();
        project.IsScanFolder = true;
        project.IncudeSubFolder = true;
        project.StartFolder = dir.u16("docs");
        project.FileType = u"*.docx";
        app.Items().Add(u"apple", u"pear", u"Normal Search", false, false, false, false, true, false, false, false,
                        false, false, false, false, false, false, false, u"Item-1");
    }
    void TearDown() override { gCancelRun = false; }

    std::string bodyOf(const std::string& relative) {
        return visibleText(readPart(dir / "docs" / relative, "word/document.xml"));
    }

    Application app;
    RecordingMessages messages;
    TempFolder dir{TempFolder::ProgramFolder};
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
        options.searchOnly = true;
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

}  // namespace
}  // namespace tarnwick
