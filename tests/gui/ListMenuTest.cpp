// The Option menu's import and export of the list.
#include "WindowFixture.h"

namespace tarnwick::gui::testing {
namespace {

class ListMenuTest : public WindowFixture {};

TEST_F(ListMenuTest, AnExportedListImportsBackIntoTheGrid) {
    auto w = openWindow();
    child<QAbstractButton>(*w, "optLoad(1)")->click();
    add(*w, QStringLiteral("colour"), QStringLiteral("color"));
    add(*w, QStringLiteral("Acme"), QStringLiteral("Acme Ltd"));
    dialogs.files.push_back(qpath("list.csv"));
    w->mnuExportList_Click();
    ASSERT_TRUE(std::filesystem::exists(path("list.csv")));
    EXPECT_EQ(dialogs.fileTitles.back(), QStringLiteral("Select File To Export"));

    auto fresh = openWindow();
    fresh->setIsModified(false);
    dialogs.files.push_back(qpath("list.csv"));
    fresh->mnuImportList_Click();
    ASSERT_EQ(fresh->replacementTab().model().rowCount(), 2);
    EXPECT_EQ(cell(*fresh, 0, 1), QStringLiteral("colour"));
    EXPECT_EQ(cell(*fresh, 1, 2), QStringLiteral("Acme Ltd"));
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
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1005});
    EXPECT_EQ(dialogs.shown.at(0).icon, Icon::Question);
    EXPECT_EQ(tarnwick::testing::readFile(path("old.tab")), "keep me");
}

TEST_F(ListMenuTest, ImportRefusesCapitalExtensionsAndKeepsTheGrid) {
    tarnwick::testing::writeFile(path("LIST.CSV"), "x");
    auto w = openWindow();
    add(*w, QStringLiteral("kept"));
    dialogs.files.push_back(qpath("LIST.CSV"));
    w->mnuImportList_Click();
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1006});
    ASSERT_EQ(w->replacementTab().model().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("kept"));
    EXPECT_EQ(w->app().Items().Count(), 1);
}

}  // namespace
}  // namespace tarnwick::gui::testing
