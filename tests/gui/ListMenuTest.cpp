// The Option menu's import and export of the list.
#include "ListFileText.h"
#include "WindowFixture.h"

namespace tarnwick::gui::testing {
namespace {

// Adds no helpers of its own; RefusedImport reuses this fixture with parameters.
class ListMenuTest : public WindowFixture {};

TEST_F(ListMenuTest, AnExportedListImportsBackIntoTheGrid) {
    auto w = openWindow();
    // optLoad(1) makes the grid the list source.
    child<QAbstractButton>(*w, "optLoad(1)")->click();
    add(*w, QStringLiteral("colour"), QStringLiteral("color"));
    add(*w, QStringLiteral("Acme"), QStringLiteral("Acme Ltd"));
    // Each file dialog takes the next path queued in dialogs.files.
    dialogs.files.push_back(qpath("list.csv"));
    w->mnuExportList_Click();
    ASSERT_TRUE(std::filesystem::exists(path("list.csv")));
    EXPECT_EQ(dialogs.fileTitles.back(), QStringLiteral("Select File To Export"));

    auto fresh = openWindow();
    // The window is marked unmodified so that the import does not first ask about unsaved changes
    // (message 1004).
    fresh->setIsModified(false);
    dialogs.files.push_back(qpath("list.csv"));
    fresh->mnuImportList_Click();
    ASSERT_EQ(fresh->replacementTab().model().rowCount(), 2);
    EXPECT_EQ(cell(*fresh, 0, 1), QStringLiteral("colour"));
    EXPECT_EQ(cell(*fresh, 1, 2), QStringLiteral("Acme Ltd"));
    // The two imported rows get Item-1 and Item-2, but the next added row gets Item-4, not Item-3.
    EXPECT_EQ(key(*fresh, 1), QStringLiteral("Item-2"));
    EXPECT_TRUE(fresh->IsModified());
    add(*fresh);
    EXPECT_EQ(key(*fresh, 2), QStringLiteral("Item-4"));
}

TEST_F(ListMenuTest, ExportingOverAFileAsksFirstAndNoKeepsIt) {
    tarnwick::testing::writeFile(path("old.tab"), "keep me");
    auto w = openWindow();
    dialogs.files.push_back(qpath("old.tab"));
    dialogs.answers.push_back(Answer::No);
    w->mnuExportList_Click();
    // Exporting over an existing file asks message 1005 as a question, and No leaves the file's
    // bytes unchanged.
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1005});
    EXPECT_EQ(dialogs.shown.at(0).icon, Icon::Question);
    EXPECT_EQ(tarnwick::testing::readFile(path("old.tab")), "keep me");
}

TEST_F(ListMenuTest, ImportTakesCapitalExtensionsAndOffersAllListFilesFirst) {
    auto w = openWindow();
    add(*w, QStringLiteral("exported"));
    dialogs.files.push_back(qpath("LIST.CSV"));
    w->mnuExportList_Click();
    // The modified mark is cleared after the export and again after the click, so the import
    // starts from an unmodified window and shows no message.
    w->setIsModified(false);
    child<QAbstractButton>(*w, "optLoad(0)")->click();
    w->setIsModified(false);

    dialogs.files.push_back(qpath("LIST.CSV"));
    w->mnuImportList_Click();
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(w->replacementTab().model().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("exported"));
    EXPECT_TRUE(w->IsModified());
    // The grid now holds the list, and it is what a run will use.
    EXPECT_TRUE(child<QAbstractButton>(*w, "optLoad(1)")->isChecked());
    EXPECT_TRUE(w->replacementTab().grid().isEnabled());
    // The combined "All list files" filter comes first, before the single file types.
    EXPECT_TRUE(dialogs.fileFilters.back().startsWith(QStringLiteral("All list files (*.xls *.xlsx *.csv *.tab);;")))
        << dialogs.fileFilters.back().toStdString();
}

struct RefusedCase {
    const char* name;
    const char* file;
    // When content is empty, the Missing case gets no file written at all.
    std::string content;  // nothing is written when empty
    std::vector<int> messages;
    // When reason is set, exactly one plain-text message is expected, and it holds both the file's
    // path and this text.
    const char* reason = nullptr;  // a file that cannot be read: a part of the reason shown
};

class RefusedImport : public ListMenuTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedImport, LeavesGridSourceAndMarkAsTheyWere) {
    const RefusedCase& c = GetParam();
    if (!c.content.empty()) tarnwick::testing::writeFile(path(c.file), c.content);
    auto w = openWindow();
    add(*w, QStringLiteral("kept"), QStringLiteral("too"));
    // The baseline is one row, optLoad(0) as the source, and a saved and therefore unmodified
    // window. Each of these must survive a refused import.
    child<QAbstractButton>(*w, "optLoad(0)")->click();
    dialogs.files.push_back(qpath("kept.mfs"));
    ASSERT_TRUE(w->Save(false));
    ASSERT_FALSE(w->IsModified());

    dialogs.files.push_back(qpath(c.file));
    w->mnuImportList_Click();
    EXPECT_EQ(dialogs.numbers(), c.messages);
    if (c.reason) {
        ASSERT_EQ(dialogs.plainTexts.size(), 1u);
        EXPECT_TRUE(dialogs.plainTexts[0].contains(qpath(c.file))) << dialogs.plainTexts[0].toStdString();
        EXPECT_TRUE(dialogs.plainTexts[0].contains(QLatin1String(c.reason))) << dialogs.plainTexts[0].toStdString();
    } else {
        EXPECT_TRUE(dialogs.plainTexts.empty());
    }
    ASSERT_EQ(w->replacementTab().model().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("kept"));
    EXPECT_EQ(cell(*w, 0, 2), QStringLiteral("too"));
    // The application's item collection keeps its single item, not just the grid.
    EXPECT_EQ(w->app().Items().Count(), 1);
    EXPECT_EQ(key(*w, 0), QStringLiteral("Item-1"));
    EXPECT_TRUE(child<QAbstractButton>(*w, "optLoad(0)")->isChecked());
    EXPECT_FALSE(w->IsModified());
    add(*w);
    // Item-2 after Item-1 shows that the refused import did not advance the key counter.
    EXPECT_EQ(key(*w, 1), QStringLiteral("Item-2")) << "the key counter is untouched";
}

const std::string& kHeadings = kListHeadings;

// 1017 covers a wrong column count: three columns, or two columns in a tab file. 1016 covers
// headings with the right count whose text differs, here by a leading X. An unreadable .xlsx and a
// missing file each give a plain-text reason, and a .txt file gives 1006. Each test is named after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedImport,
    ::testing::Values(RefusedCase{"WrongColumns", "cols.csv", "a,b,c\r\n", {1017}},
                      RefusedCase{"TwoColumnsInATabFile", "heads.tab", "Find\tReplace\r\n", {1017}},
                      RefusedCase{"WrongHeadingText", "head.csv", "X" + kHeadings, {1016}},
                      RefusedCase{"Missing", "missing.csv", "", {}, "File not found"},
                      RefusedCase{"DamagedWorkbook", "bad.xlsx", "PK\x03\x04 not a package", {}, "could not be read"},
                      RefusedCase{"NotAListFile", "list.txt", "Find What", {1006}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListMenuTest, ImportAsksAboutUnsavedChangesFirst) {
    tarnwick::testing::writeFile(path("in.csv"), kHeadings + "imported,,Normal Search\r\n");
    auto w = openWindow();
    add(*w, QStringLiteral("unsaved"));
    // Cancel at 1004 ends the import before any file dialog, so the path queued next is still
    // waiting for the second call.
    dialogs.answers.push_back(Answer::Cancel);
    dialogs.files.push_back(qpath("in.csv"));
    w->mnuImportList_Click();
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1004});
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("unsaved"));
    EXPECT_TRUE(dialogs.fileTitles.empty()) << "no file is asked for after Cancel";

    // The window is still modified, so 1004 is asked again. No imports without saving and replaces
    // the unsaved row.
    dialogs.answers.push_back(Answer::No);
    w->mnuImportList_Click();
    EXPECT_EQ(dialogs.numbers(), (std::vector<int>{1004, 1004}));
    ASSERT_EQ(w->replacementTab().model().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("imported"));
}

}  // namespace
}  // namespace tarnwick::gui::testing
