// A run whose rows cannot find anything does not start: the rows are named
// in one message, from the grid before the confirmation, from a list file
// once the run has read it.
#include <QPushButton>

#include "WindowFixture.h"
#include "support/DocxContent.h"

namespace tarnwick::gui::testing {
namespace {

// Fixture with one document, a.docx, whose text row 1 would change if a run started. The
// document's bytes are kept in before, so expectTheRowsNamedAndNoRun can prove that nothing
// touched it.
class RowCheckRunTest : public WindowFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(mDocs.path());
        tarnwick::testing::writeDocx(mDocs / "a.docx", tarnwick::testing::DocxContent{{"Smith [abc"}});
        before = tarnwick::testing::readFile(mDocs / "a.docx");
        window = openWindow();
        // Documents come from the folder in txtStartFolder; option 1 would take them from a text
        // file of names instead.
        child<QAbstractButton>(*window, "optFileProcess(0)")->setChecked(true);
        child<QLineEdit>(*window, "txtStartFolder")->setText(qs(mDocs.path()));
    }

    // Rows 1 and 3 can find something; 2 looks nowhere, 4 has a broken
    // pattern, 5 has no find text.
    void addRows() {
        add(*window, QStringLiteral("Smith"), QStringLiteral("Jones"));
        add(*window, QStringLiteral("nowhere"));
        add(*window, QStringLiteral("fine"));
        add(*window, QStringLiteral("[abc"));
        add(*window, QString(), QStringLiteral("only a replacement"));
        // Counting starts at 1 so that row matches the "Row N" numbering in the message.
        int row = 0;
        for (const auto& entry : window->app().Items()) {
            ++row;
            // Every row but 2 looks in the body. Row 2 keeps a new row's default of no place,
            // which is the first of the three faults.
            entry->Body = row != 2;
            // Only row 4 uses wildcards, which makes its "[abc" a pattern missing its "]". Row 3's
            // "fine" stays a normal search, so it passes.
            if (row == 4) entry->SearchType = u"Use Wildcards";
        }
    }

    void expectTheRowsNamedAndNoRun() {
        // Exactly one message lists all three faulty rows together, not one message per row.
        ASSERT_EQ(dialogs.plainTexts.size(), 1u);
        const QString text = dialogs.plainTexts[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("These rows cannot find anything."))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Row 2: no place to search is ticked."))) << text.toStdString();
        EXPECT_TRUE(
            text.contains(QStringLiteral("Row 4: the wildcard pattern is not valid (\"[\" without its "
                                         "closing \"]\").")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Row 5: the find text is empty."))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Row 1"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Row 3"))) << text.toStdString();
        EXPECT_FALSE(window->isRunning());
        EXPECT_TRUE(child<QPushButton>(*window, "cmdStartReplacing")->isEnabled());
        // The unchanged bytes show that no document was opened for writing.
        EXPECT_EQ(tarnwick::testing::readFile(mDocs / "a.docx"), before);
    }

    tarnwick::testing::TempFolder mDocs;
    std::string before;
    std::unique_ptr<frmMain> window;
};

// A Yes is queued for the confirmation, but shown stays empty. The grid is checked before the
// confirmation is asked, so the run is refused without it.
TEST_F(RowCheckRunTest, GridRowsAreCheckedBeforeTheConfirmation) {
    addRows();
    dialogs.answers = {Answer::Yes};
    QTest::mouseClick(child<QPushButton>(*window, "cmdStartReplacing"), Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.empty()) << "the run is not offered";
    expectTheRowsNamedAndNoRun();
}

// The grid's rows are exported to rows.csv, with the save dialog answered from files, and then
// read back as the list file. Such rows are only known once the run reads them, so the
// confirmation 1001 comes first.
TEST_F(RowCheckRunTest, ListFileRowsAreCheckedOnceRead) {
    addRows();
    dialogs.files.push_back(qs(mDocs / "rows.csv"));
    window->mnuExportList_Click();
    child<QAbstractButton>(*window, "optLoad(0)")->setChecked(true);
    child<QLineEdit>(*window, "txtLoadsearch")->setText(qs(mDocs / "rows.csv"));
    // The export's own dialog records are dropped, so numbers() sees only what the run shows.
    dialogs.shown.clear();
    dialogs.answers = {Answer::Yes};
    QTest::mouseClick(child<QPushButton>(*window, "cmdStartReplacing"), Qt::LeftButton);
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1001});
    expectTheRowsNamedAndNoRun();
}

}  // namespace
}  // namespace tarnwick::gui::testing
