// The recent-files history in the settings store and its menu.
#include <QMenu>

#include "WindowFixture.h"
#include "gui/desktop/RecentFiles.h"

namespace tarnwick::gui::testing {
namespace {

class RecentFilesTest : public WindowFixture {
protected:
    // Collects each action's text from the recent-files menu, top first.
    QStringList menuTexts(frmMain& w) {
        QStringList texts;
        for (QAction* a : child<QMenu>(w, "mnuRecent")->actions()) texts << a->text();
        return texts;
    }
    // Writes an empty project at the given name and returns its path. It uses EXPECT_TRUE because
    // GoogleTest's ASSERT macros can only be used in functions that return void.
    QString project(const char* name) {
        const QString p = qpath(name);
        Application app;
        EXPECT_TRUE(SaveProjectFile(fsPath(p), app));
        return p;
    }
    // Reads key n of the MRUFiles group; a key that is missing reads as an empty string.
    QString stored(int n) { return settings.value(QStringLiteral("MRUFiles"), QString::number(n)); }
};

// With no history the menu has a single "(Empty)" entry, and choosing it opens nothing and asks
// nothing.
TEST_F(RecentFilesTest, AnEmptyHistoryShowsOneInertEntry) {
    auto w = openWindow();
    EXPECT_EQ(menuTexts(*w), QStringList{QStringLiteral("(Empty)")});
    child<QMenu>(*w, "mnuRecent")->actions().at(0)->trigger();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(w->ProjectPath().isEmpty());
}

// Reopening a opens it as the newest, not as a second copy. The store keeps oldest first (key 0 is
// b), while the menu lists newest first, each entry numbered with an accelerator and four spaces.
TEST_F(RecentFilesTest, OpeningABAStoresEachPathOnceNewestLast) {
    const QString a = project("a.mfs"), b = project("b.mfs");
    auto w = openWindow();
    w->OpenProject(a);
    w->OpenProject(b);
    w->OpenProject(a);
    EXPECT_EQ(stored(0), b);
    EXPECT_EQ(stored(1), a);
    EXPECT_EQ(stored(2), QString());
    EXPECT_EQ(menuTexts(*w), (QStringList{QStringLiteral("&1    ") + a, QStringLiteral("&2    ") + b}));
}

// Only the last ten of the twelve opens are kept. The menu runs from p12 (paths[11]) as &1 down to
// p3 (paths[2]) as &10, and the store holds the same ten the other way round, keys 0 to 9.
TEST_F(RecentFilesTest, TwelveFilesShowTheNewestTen) {
    std::vector<QString> paths;
    for (int i = 1; i <= 12; ++i) paths.push_back(project(qPrintable(QStringLiteral("p%1.mfs").arg(i))));
    auto w = openWindow();
    for (const QString& p : paths) w->OpenProject(p);
    const QStringList texts = menuTexts(*w);
    ASSERT_EQ(texts.size(), 10);
    EXPECT_EQ(texts.front(), QStringLiteral("&1    ") + paths[11]);
    EXPECT_EQ(texts.back(), QStringLiteral("&10    ") + paths[2]);
    // The stored history holds no more than the menu shows.
    EXPECT_EQ(stored(0), paths[2]);
    EXPECT_EQ(stored(9), paths[11]);
    EXPECT_EQ(stored(10), QString());
    EXPECT_EQ(RecentFiles(settings).history().size(), 10);
}

// The first and last stored paths differ only in case and merge into one entry. The spelling at
// key 2, the newest, wins and takes the top place.
TEST_F(RecentFilesTest, PathsDifferingInCaseMergeAsWrittenLast) {
    settings.setValue(QStringLiteral("MRUFiles"), QStringLiteral("0"), QStringLiteral("/x/Letters.mfs"));
    settings.setValue(QStringLiteral("MRUFiles"), QStringLiteral("1"), QStringLiteral("/y/other.mfs"));
    settings.setValue(QStringLiteral("MRUFiles"), QStringLiteral("2"), QStringLiteral("/X/LETTERS.mfs"));
    auto w = openWindow();
    EXPECT_EQ(menuTexts(*w),
              (QStringList{QStringLiteral("&1    /X/LETTERS.mfs"), QStringLiteral("&2    /y/other.mfs")}));
}

// Key 2 is missing, so reading stops after keys 0 and 1 and /p3 is never read.
TEST_F(RecentFilesTest, ReadingStopsAtAGapAndTheNextUseRewritesTheHistory) {
    for (const char* n : {"0", "1", "3"})
        settings.setValue(QStringLiteral("MRUFiles"), QLatin1String(n), QStringLiteral("/p") + QLatin1String(n));
    RecentFiles recent(settings);
    EXPECT_EQ(recent.history(), (QStringList{QStringLiteral("/p0"), QStringLiteral("/p1")}));
    recent.record(QStringLiteral("/new"));
    // Recording writes the whole history back. The new path lands at key 2, the first free key,
    // and key 3 is cleared.
    EXPECT_EQ(stored(2), QStringLiteral("/new"));
    // The value beyond the gap never comes back into view.
    EXPECT_EQ(stored(3), QString());
    recent.record(QStringLiteral("/newer"));
    EXPECT_EQ(recent.history(), (QStringList{QStringLiteral("/p0"), QStringLiteral("/p1"), QStringLiteral("/new"),
                                             QStringLiteral("/newer")}));
}

class DeletedRecentFile : public RecentFilesTest, public ::testing::WithParamInterface<Answer> {};

// gone.mfs is opened last, so it heads the menu, and it is then deleted from disk.
TEST_P(DeletedRecentFile, IsOfferedForRemovalAndLoadsNothing) {
    const bool remove = GetParam() == Answer::Yes;
    const QString kept = project("kept.mfs");
    const QString gone = project("gone.mfs");
    auto w = openWindow();
    w->OpenProject(kept);
    w->OpenProject(gone);
    add(*w, QStringLiteral("current"));
    std::filesystem::remove(fsPath(gone));
    dialogs.answers.push_back(GetParam());
    child<QMenu>(*w, "mnuRecent")->actions().at(0)->trigger();
    // Choosing the missing file only asks, with its path as the message's argument and Yes/No
    // buttons. No project is loaded and no question about the modified list is asked, so "current"
    // and its mark stay.
    ASSERT_EQ(dialogs.numbers(), std::vector<int>{1063});
    EXPECT_EQ(dialogs.shown[0].args, std::vector<std::u16string>{u16(gone)});
    EXPECT_EQ(dialogs.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("current"));
    EXPECT_TRUE(w->IsModified());
    EXPECT_EQ(menuTexts(*w).size(), remove ? 1 : 2);
    EXPECT_EQ(RecentFiles(settings).history().contains(gone), !remove);
    // Yes drops the entry, so kept.mfs moves up to &1. No keeps it at &2.
    EXPECT_EQ(menuTexts(*w).back(), (remove ? QStringLiteral("&1    ") : QStringLiteral("&2    ")) + kept);
}

INSTANTIATE_TEST_SUITE_P(Answers, DeletedRecentFile, ::testing::Values(Answer::Yes, Answer::No),
                         [](const auto& info) { return std::string(info.param == Answer::Yes ? "Yes" : "No"); });

TEST_F(RecentFilesTest, ChoosingAnEntryOpensThatProject) {
    {
        Application app;
        app.Items().Add(u"from recent", u"", u"Normal Search", false, false, false, false, true, false, false, false,
                        false, false, false, false, false, false, false, u"Item-1");
        ASSERT_TRUE(SaveProjectFile(path("r.mfs"), app));
    }
    // The history is preset in the store before the window opens, so the menu is built from it at
    // start.
    settings.setValue(QStringLiteral("MRUFiles"), QStringLiteral("0"), qpath("r.mfs"));
    auto w = openWindow();
    child<QMenu>(*w, "mnuRecent")->actions().at(0)->trigger();
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("from recent"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("r.mfs - Marrowfin for Word"));
    // Opening from the menu records the path again without making a second copy.
    EXPECT_EQ(stored(0), qpath("r.mfs"));
    EXPECT_EQ(stored(1), QString());
}

}  // namespace
}  // namespace tarnwick::gui::testing
