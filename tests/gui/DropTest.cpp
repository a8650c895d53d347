// Files dropped on the main window from a file manager.
#include <QDropEvent>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>

#include "ListFileText.h"
#include "WindowFixture.h"
#include "support/TempFolder.h"

namespace tarnwick::gui::testing {
namespace {

class DropTest : public WindowFixture {
protected:
    // docs/ is a folder to drop, docs.txt a path list, list.csv a one-row list, and letter.docx a
    // document whose content is never read because the drop is refused.
    DropTest() {
        std::filesystem::create_directories(mProgram / "docs");
        tarnwick::testing::writeFile(path("docs.txt"), "/nowhere/a.docx\n");
        tarnwick::testing::writeFile(path("list.csv"), kListHeadings + "dropped,,Normal Search,TRUE\r\n");
        tarnwick::testing::writeFile(path("letter.docx"), "not looked at");
    }
    // Wraps the URLs as drag data; a caller keeps it alive for as long as the events that point to
    // it.
    static std::unique_ptr<QMimeData> urls(const QList<QUrl>& list) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(list);
        return data;
    }
    std::unique_ptr<QMimeData> file(const char* name) const { return urls({QUrl::fromLocalFile(qpath(name))}); }
    // Whether the window takes the drag (the pointer shows it can drop).
    static bool offer(QWidget& window, const QMimeData& data) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(&window, &enter);
        QDragMoveEvent move(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        move.setAccepted(false);
        QApplication::sendEvent(&window, &move);
        EXPECT_EQ(enter.isAccepted(), move.isAccepted());
        return enter.isAccepted();
    }
    // processEvents lets any question the drop raises, and its effects, happen before the test
    // checks the window.
    static void drop(QWidget& window, const QMimeData& data) {
        ASSERT_TRUE(offer(window, data));
        QDropEvent dropped(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        QApplication::processEvents();  // what the drop asks comes after it
    }
    // The tabs are found by object name; the tests use index 0 for Replacement and index 1 for the
    // documents tab.
    static QTabWidget& tabs(frmMain& w) { return *w.findChild<QTabWidget*>(QStringLiteral("SSTab1")); }
};

// A folder chooses option 0 with a trailing '/'. A text file chooses option 1 and disables the
// subfolders box. Either switches to tab 1 and marks the project modified.
TEST_F(DropTest, AFolderBecomesTheStartFolderAndATextFileTheListOfDocuments) {
    auto w = openWindow();
    drop(*w, *file("docs"));
    EXPECT_EQ(tabs(*w).currentIndex(), 1) << "the drop shows what it changed";
    EXPECT_TRUE(child<QAbstractButton>(*w, "optFileProcess(0)")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*w, "txtStartFolder")->text(), qpath("docs") + QLatin1Char('/'));
    EXPECT_TRUE(w->IsModified());

    tabs(*w).setCurrentIndex(0);
    drop(*w, *file("docs.txt"));
    EXPECT_EQ(tabs(*w).currentIndex(), 1);
    EXPECT_TRUE(child<QAbstractButton>(*w, "optFileProcess(1)")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*w, "txtGetFileName")->text(), qpath("docs.txt"));
    EXPECT_FALSE(child<QWidget>(*w, "chkIncludesubfolders")->isEnabled());
}

// The saved project has one row and the window holds a second, unsaved one. Cancel at the
// unsaved-changes question keeps both rows. No discards them and opens p.mfs.
TEST_F(DropTest, AProjectDroppedAnywhereOpensAfterTheUnsavedChangesQuestion) {
    auto w = openWindow();
    add(*w, QStringLiteral("saved"));
    dialogs.files.push_back(qpath("p.mfs"));
    ASSERT_TRUE(w->Save(true));
    add(*w, QStringLiteral("unsaved"));
    tabs(*w).setCurrentIndex(2);

    dialogs.answers.push_back(Answer::Cancel);
    drop(*w, *file("p.mfs"));
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1004});
    EXPECT_EQ(w->replacementTab().model().rowCount(), 2) << "Cancel keeps the project";

    dialogs.answers.push_back(Answer::No);
    drop(*w, *file("p.mfs"));
    ASSERT_EQ(w->replacementTab().model().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("saved"));
    EXPECT_EQ(w->ProjectPath(), qpath("p.mfs"));
    EXPECT_FALSE(w->IsModified());
}

// Offered on tab 1, the list is refused. On tab 0 it asks the unsaved-changes question, replaces
// the rows, and one Undo brings the old row back.
TEST_F(DropTest, AListFileOnTheReplacementTabIsImportedAsOneStep) {
    auto w = openWindow();
    add(*w, QStringLiteral("unsaved"));
    tabs(*w).setCurrentIndex(1);
    EXPECT_FALSE(offer(*w, *file("list.csv"))) << "only the Replacement tab takes a list";

    tabs(*w).setCurrentIndex(0);
    dialogs.answers.push_back(Answer::No);
    drop(*w, *file("list.csv"));
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1004});
    ASSERT_EQ(w->replacementTab().model().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("dropped"));

    child<QAction>(*w, "mnuUndo")->trigger();
    ASSERT_EQ(w->replacementTab().model().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("unsaved"));
}

// Refused: plain text, a web address, two files, a document, and a file that does not exist.
TEST_F(DropTest, AnythingButOneLocalFileOfAKnownKindIsRefused) {
    auto w = openWindow();
    auto plainText = std::make_unique<QMimeData>();
    plainText->setText(qpath("docs"));
    const std::pair<const char*, std::unique_ptr<QMimeData>> refused[] = {
        {"a path as plain text", std::move(plainText)},
        {"a web address", urls({QUrl(QStringLiteral("https://example.org/p.mfs"))})},
        {"two files", urls({QUrl::fromLocalFile(qpath("docs")), QUrl::fromLocalFile(qpath("docs.txt"))})},
        {"a document", file("letter.docx")},
        {"a file that is not there", file("gone.mfs")},
    };
    for (const auto& [what, data] : refused) EXPECT_FALSE(offer(*w, *data)) << what;

    // Sent with no accepted drag before it, to show that the drop handler itself ignores data it
    // would refuse.
    QDropEvent forced(QPointF(30, 30), Qt::CopyAction, refused[0].second.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &forced);
    QApplication::processEvents();
    EXPECT_TRUE(child<QLineEdit>(*w, "txtStartFolder")->text().isEmpty()) << "a refused drop changes nothing";
    EXPECT_FALSE(w->IsModified());
}

// A drop lands on the nearest widget that takes drops: over a text box that
// must be the window, not the box (which would paste the file's address).
TEST_F(DropTest, EveryControlLeavesDropsToTheWindow) {
    auto w = openWindow();
    EXPECT_TRUE(w->acceptDrops());
    // Walks up from each child to the first widget that takes drops, which must be the window
    // itself.
    for (QWidget* control : w->findChildren<QWidget*>()) {
        QWidget* target = control;
        while (target && !target->acceptDrops()) target = target->parentWidget();
        EXPECT_EQ(target, w.get()) << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
}

}  // namespace
}  // namespace tarnwick::gui::testing
