// A run's saves leave their folders' flush to the end of the run: each folder
// a document was saved into is flushed once, however the run ends.
#include <gtest/gtest.h>

#include <functional>

#include "FolderRunFixture.h"
#include "app/Application.h"
#include "app/Messages.h"
#include "base/DeferredFolderSync.h"
#include "base/Utf.h"
#include "run/ParallelRun.h"
#include "run/RunFlags.h"
#include "run/WordConnector.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::readPart;
using testing::TempFolder;
using testing::visibleText;
using testing::writeDocx;

class RunFolderSyncTest : public testing::FolderRunTest {
protected:
    void SetUp() override {
        FolderRunTest::SetUp();
        writeDocuments();
    }
    // Anew before each run: a document a run has no occurrence in is not
    // saved, and so has no folder to flush.
    void writeDocuments() {
        // Files of a folder come before its subfolders.
        std::filesystem::create_directories(dir / "docs" / "sub");
        writeDocx(dir / "docs" / "a.docx", {{"apple"}});
        writeDocx(dir / "docs" / "b.docx", {{"apple"}});
        writeDocx(dir / "docs" / "sub" / "c.docx", {{"apple"}});
    }
};

TEST_F(RunFolderSyncTest, EveryFolderSavedIntoIsFlushedOnceWhenTheParallelRunEnds) {
    struct Case {
        const char* name;
        unsigned jobs;
        std::function<void(const TempFolder&)> prepare;
        bool stopAfterFirst;
        size_t flushed;
    };
    const Case cases[] = {
        {"two folders, one job", 1, nullptr, false, 2},
        {"two folders, several jobs", 3, nullptr, false, 2},
        {"stopped after the first document", 1, nullptr, true, 1},
        // A failed document is not saved: its folder has nothing to flush.
        {"a damaged document in a third folder", 2,
         [](const TempFolder& d) { d.write("docs/sub/bad/x.docx", "not a package"); }, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gCancelRun = false;
        writeDocuments();
        if (c.prepare) c.prepare(dir);
        ParallelRunOptions options;
        options.jobs = c.jobs;
        ParallelRunHooks hooks;
        int reported = 0;
        hooks.deliver = [&](const ReportEvent&) {
            ++reported;
            if (c.stopAfterFirst) gCancelRun = true;
        };
        const ParallelRunResult result = runParallel(app, app.Items(), options, messages, hooks);
        EXPECT_EQ(result.foldersFlushed, c.flushed);
        EXPECT_GT(reported, 0);
        std::filesystem::remove_all(dir / "docs" / "sub" / "bad");
    }
}

TEST_F(RunFolderSyncTest, ASingleConnectorRunRecordsItsFoldersInTheCollectorItIsGiven) {
    DeferredFolderSync folders;
    WordConnector connector;
    connector.setMessages(&messages);
    connector.setFolderSync(&folders);
    connector.StartReplace(app, app.Items());

    EXPECT_EQ(visibleText(readPart(dir / "docs" / "sub" / "c.docx", "word/document.xml")), "pear");
    EXPECT_EQ(folders.pending(), (std::vector<std::filesystem::path>{dir / "docs", dir / "docs" / "sub"}));
    EXPECT_EQ(folders.flush(), 2u);
}

}  // namespace
}  // namespace tarnwick
