// Two replacing runs at once over the same documents: every edit ends up in
// its document, or the run that could not make it reports that document failed.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "app/Application.h"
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

class FailureRecorder : public FileStatusListener {
public:
    void FileStatusChanged(const std::u16string& vFileName, int32_t, int, Entries&) override {
        if (gFileFailed) failed[vFileName] = true;
    }
    std::map<std::u16string, bool> failed;
};

struct OneRun {
    Application app;
    FailureRecorder recorder;

    OneRun(const std::u16string& folder, const char16_t* find, const char16_t* replace) {
        app.CurrentProject().IsScanFolder = true;
        app.CurrentProject().StartFolder = folder;
        app.CurrentProject().FileType = u"*.docx";
        app.Items().Add(find, replace, u"Normal Search", false, false, false, false, true, false, false, false, false,
                        false, false, false, false, false, false, u"Item-1");
    }
    void operator()() {
        WordConnector connector;
        connector.setListener(&recorder);
        connector.StartReplace(app, app.Items());
    }
};

TEST(ConcurrentRuns, NoRunSilentlyLosesTheOthersEdit) {
    constexpr int kDocuments = 24;
    TempFolder dir{TempFolder::ProgramFolder};
    std::filesystem::create_directories(dir / "docs");
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kDocuments; ++i)
            writeDocx(dir / "docs" / ("d" + std::to_string(i) + ".docx"), {{"apple banana"}});
        OneRun first(dir.u16("docs"), u"apple", u"pear");
        OneRun second(dir.u16("docs"), u"banana", u"kiwi");
        std::thread a(std::ref(first)), b(std::ref(second));
        a.join();
        b.join();
        int heldOff = 0;
        for (int i = 0; i < kDocuments; ++i) {
            const std::string name = "d" + std::to_string(i) + ".docx";
            const std::string text = visibleText(readPart(dir / "docs" / name, "word/document.xml"));
            const bool firstFailed = first.recorder.failed.count(dir.u16("docs/" + name)) > 0;
            const bool secondFailed = second.recorder.failed.count(dir.u16("docs/" + name)) > 0;
            EXPECT_TRUE(text.starts_with("pear") || firstFailed) << name << ": " << text;
            EXPECT_TRUE(text.ends_with("kiwi") || secondFailed) << name << ": " << text;
            heldOff += firstFailed + secondFailed;
        }
        EXPECT_LT(heldOff, 2 * kDocuments);
        for (const auto& entry : std::filesystem::directory_iterator(dir / "docs"))
            EXPECT_EQ(entry.path().extension(), ".docx") << entry.path();  // no lock or temporary file left
    }
}

}  // namespace
}  // namespace tarnwick
