// Two replacing runs at once over the same documents: every edit ends up in
// its document, or the run that could not make it reports that document failed.
#include <gtest/gtest.h>

#include <thread>

#include "app/Application.h"
#include "run/WordConnector.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/ReportRecorder.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::readPart;
using testing::TempFolder;
using testing::visibleText;
using testing::writeDocx;

// One replacing run with its own Application, connector and report recorder, set up to scan a
// folder for .docx files and replace one word.
struct OneRun {
    Application app;
    WordConnector connector;
    testing::ReportRecorder recorder{connector};

    OneRun(const std::u16string& folder, const char16_t* find, const char16_t* replace) {
        app.CurrentProject().IsScanFolder = true;
        app.CurrentProject().StartFolder = folder;
        app.CurrentProject().FileType = u"*.docx";
        app.Items().Add(find, replace, u"Normal Search", false, false, false, false, true, false, false, false, false,
                        false, false, false, false, false, false, u"Item-1");
    }
    // Attaches the recorder before StartReplace so this run's reports are collected into
    // recorder.reports.
    void operator()() {
        connector.setListener(&recorder);
        connector.StartReplace(app, app.Items());
    }
    // True when any recorded report for exactly this path is marked failed; paths are compared as
    // the UTF-16 strings built by dir.u16.
    bool failed(const std::u16string& path) const {
        for (const auto& report : recorder.reports)
            if (report.failed && report.path == path) return true;
        return false;
    }
};

TEST(ConcurrentRuns, NoRunSilentlyLosesTheOthersEdit) {
    constexpr int kDocuments = 24;
    TempFolder dir{TempFolder::ProgramFolder};
    std::filesystem::create_directories(dir / "docs");
    // Three rounds, each over freshly written documents reading apple banana, give the two runs
    // several chances to overlap.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kDocuments; ++i)
            writeDocx(dir / "docs" / ("d" + std::to_string(i) + ".docx"), {{"apple banana"}});
        OneRun first(dir.u16("docs"), u"apple", u"pear");
        OneRun second(dir.u16("docs"), u"banana", u"kiwi");
        // std::ref makes each thread call the very object whose recorder is read afterwards, since
        // std::thread would otherwise copy the callable.
        std::thread a(std::ref(first)), b(std::ref(second));
        a.join();
        b.join();
        int heldOff = 0;
        for (int i = 0; i < kDocuments; ++i) {
            const std::string name = "d" + std::to_string(i) + ".docx";
            const std::string text = visibleText(readPart(dir / "docs" / name, "word/document.xml"));
            const bool firstFailed = first.failed(dir.u16("docs/" + name));
            const bool secondFailed = second.failed(dir.u16("docs/" + name));
            // The first run turns apple at the start into pear and the second turns banana at the
            // end into kiwi, so pear kiwi means both edits landed; apple kiwi passes only if the
            // first run reported this document failed.
            EXPECT_TRUE(text.starts_with("pear") || firstFailed) << name << ": " << text;
            EXPECT_TRUE(text.ends_with("kiwi") || secondFailed) << name << ": " << text;
            heldOff += firstFailed + secondFailed;
        }
        // At least one edit must have landed somewhere, so two runs that refuse every document do
        // not pass.
        EXPECT_LT(heldOff, 2 * kDocuments);
        for (const auto& entry : std::filesystem::directory_iterator(dir / "docs"))
            EXPECT_EQ(entry.path().extension(), ".docx") << entry.path();  // no lock or temporary file left
    }
}

}  // namespace
}  // namespace tarnwick
