// Projects in the window: the title, Open, Save, the close request, Exit and
// the round trip through a project file named on the command line.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <fstream>
#include <functional>

#include "WindowFixture.h"
#include "gui/desktop/RecentFiles.h"

namespace tarnwick::gui::testing {
namespace {

// Adds nothing to WindowFixture; the tests below reach its scripted dialogs, settings store, path
// helpers and openWindow through this name.
class ProjectTest : public WindowFixture {};

// One row of the close-question table: the answers queued for message boxes, whether the save
// dialog gets a file name, and what the close must leave behind.
struct CloseCase {
    const char* name;
    std::vector<Answer> answers;
    // When false, no file is queued, so a save dialog opened after Yes comes back empty and counts
    // as cancelled, as CancelledSaveDialogChangesNothing shows.
    bool saveDialogAnswered;
    bool closes;
    bool projectWritten;
    bool defaultsWritten;
};

class CloseRequest : public WindowFixture, public ::testing::WithParamInterface<CloseCase> {};

// Adding a row marks the project modified, which is what makes the close ask. The answers and file
// are queued before sendEvent because the dialogs are asked while the event is handled.
TEST_P(CloseRequest, AsksAboutAModifiedProjectAndWritesTheDefaultsUnlessDiscarded) {
    const CloseCase& c = GetParam();
    auto w = openWindow();
    add(*w, QStringLiteral("find"));
    ASSERT_TRUE(w->IsModified());
    for (Answer a : c.answers) dialogs.answers.push_back(a);
    if (c.saveDialogAnswered) dialogs.files.push_back(qpath("saved.mfs"));

    // A new QCloseEvent starts out accepted, so isAccepted() afterwards tells whether the window
    // ignored the close.
    QCloseEvent event;
    QApplication::sendEvent(w.get(), &event);

    EXPECT_EQ(event.isAccepted(), c.closes);
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1004});
    EXPECT_EQ(dialogs.shown.at(0).buttons, Buttons::YesNoCancel);
    // By the table, the defaults file is written on Yes and on Cancel, even when the window stays
    // open; only No leaves it unwritten.
    EXPECT_EQ(std::filesystem::exists(defaultsFile()), c.defaultsWritten);
    EXPECT_EQ(std::filesystem::exists(path("saved.mfs")), c.projectWritten);
    // The modified mark clears only when the project file was really written. After a cancelled
    // save dialog the mark stays.
    EXPECT_EQ(w->IsModified(), !c.projectWritten);
}

// The name lambda turns each row's name into the test's suffix. For example,
// "YesThenCancelledDialog" answers Yes but gets no file: the close is refused, no project is
// written and the defaults file still is.
INSTANTIATE_TEST_SUITE_P(Answers, CloseRequest,
                         ::testing::Values(CloseCase{"Yes", {Answer::Yes}, true, true, true, true},
                                           CloseCase{
                                               "YesThenCancelledDialog", {Answer::Yes}, false, false, false, true},
                                           CloseCase{"No", {Answer::No}, false, true, false, false},
                                           CloseCase{"Cancel", {Answer::Cancel}, false, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With nothing changed since opening, no message box is shown, the close goes through and the
// defaults file is still written.
TEST_F(ProjectTest, AnUnmodifiedProjectClosesWithoutAQuestion) {
    auto w = openWindow();
    QCloseEvent event;
    QApplication::sendEvent(w.get(), &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(std::filesystem::exists(defaultsFile()));
}

// Exit asked the application to end; with no event loop running here that
// request stays pending and would end every later test's event loop at
// once. One pass of the application's own loop takes it.
void takePendingExit() {
    // The zero-delay timer makes sure exec() returns even when no quit was pending. A pending quit
    // is handled first or together with it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

// The row is added and the mark is then cleared, so the project has content but counts as
// unmodified. Unlike a close, Exit writes no defaults file.
TEST_F(ProjectTest, ExitOfAnUnmodifiedProjectEndsAtOnceWithoutDefaultsOrQuestion) {
    auto w = openWindow();
    add(*w, QStringLiteral("find"));
    w->setIsModified(false);
    bool ended = false;
    // The lambda holds ended by reference. This is sound only because both the connection and
    // ended last until the end of this test.
    QObject::connect(w.get(), &frmMain::exitRequested, [&] { ended = true; });
    w->mnuExit_Click();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(defaultsFile()));
    // Exit has asked the application to quit, so the request is drained here before the next test
    // starts its own loop.
    takePendingExit();
}

struct ExitCase {
    const char* name;
    Answer answer;
    bool ends;
    bool projectWritten;
};

class ExitOfAModifiedProject : public WindowFixture, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitOfAModifiedProject, AsksFirst) {
    const ExitCase& c = GetParam();
    auto w = openWindow();
    add(*w, QStringLiteral("find"));
    dialogs.answers.push_back(c.answer);
    // The file is for the save dialog that Yes opens. With No or Cancel it is never taken.
    dialogs.files.push_back(qpath("exit.mfs"));
    bool ended = false;
    QObject::connect(w.get(), &frmMain::exitRequested, [&] { ended = true; });
    // Ctrl+E and Ctrl+Q are the menu item's shortcuts.
    QAction* exit = child<QAction>(*w, "mnuExit");
    ASSERT_TRUE(exit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_E)));
    ASSERT_TRUE(exit->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // Triggering the action runs the same slot that the menu item and both shortcuts run.
    exit->trigger();
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1004});
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(w->isVisible(), !c.ends);
    EXPECT_EQ(std::filesystem::exists(path("exit.mfs")), c.projectWritten);
    // Whatever the answer, Exit writes no defaults file.
    EXPECT_FALSE(std::filesystem::exists(defaultsFile()));
    // Only an Exit that went through asked the application to quit, so Cancel has nothing to
    // drain.
    if (c.ends) takePendingExit();
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitOfAModifiedProject,
                         ::testing::Values(ExitCase{"Save", Answer::Yes, true, true},
                                           ExitCase{"Discard", Answer::No, true, false},
                                           ExitCase{"Cancel", Answer::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list the user chose to discard is not the one the next start shows.
TEST_F(ProjectTest, DiscardedChangesDoNotReachTheDefaultsFile) {
    {
        // The first window stores "kept": cleared of its mark, it closes without a question and
        // writes the defaults file.
        auto w = openWindow();
        add(*w, QStringLiteral("kept"));
        w->setIsModified(false);
        w->close();
    }
    {
        auto w = openWindow();
        // The second window adds a row and discards it with No. The CloseRequest table shows that
        // No writes no defaults file, so "kept" stays stored.
        add(*w, QStringLiteral("discarded"));
        dialogs.answers.push_back(Answer::No);
        QCloseEvent event;
        QApplication::sendEvent(w.get(), &event);
        EXPECT_TRUE(event.isAccepted());
    }
    auto w = openWindow();
    // The third window starts from the defaults file and must show only the first window's row.
    // Column 1 holds the find text.
    ASSERT_EQ(w->replacementTab().model().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("kept"));
}

TEST_F(ProjectTest, SaveAsksForANameOnceAndShowsItInTheTitle) {
    auto w = openWindow();
    add(*w, QStringLiteral("find"));
    dialogs.files.push_back(qpath("first.mfs"));
    // The project has no path yet, so Save(false) asks for a name using the plain Save title.
    // Afterwards the file name heads the window title.
    ASSERT_TRUE(w->Save(false));
    EXPECT_EQ(dialogs.fileTitles, std::vector<QString>{QStringLiteral("Save Marrowfin-Word File")});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("first.mfs - Marrowfin for Word"));

    add(*w);
    // Any change after a save adds " *" after the file name in the title.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("first.mfs * - Marrowfin for Word"));
    ASSERT_TRUE(w->Save(false));
    EXPECT_EQ(dialogs.fileTitles.size(), 1u) << "a titled project is saved silently";

    dialogs.files.push_back(qpath("second.mfs"));
    // Save(true) always asks, using the Save As title, and moves the project to the new path.
    ASSERT_TRUE(w->Save(true));
    EXPECT_EQ(dialogs.fileTitles.back(), QStringLiteral("Save As Marrowfin-Word File"));
    EXPECT_EQ(w->ProjectPath(), qpath("second.mfs"));
    EXPECT_TRUE(std::filesystem::exists(path("second.mfs")));
}

TEST_F(ProjectTest, CancelledSaveDialogChangesNothing) {
    auto w = openWindow();
    add(*w, QStringLiteral("find"));
    // No file is queued, so the dialog comes back empty. Save reports false and the mark, the path
    // and the error log stay as they were.
    EXPECT_FALSE(w->Save(true));
    EXPECT_TRUE(w->IsModified());
    EXPECT_TRUE(w->ProjectPath().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(errorLogPath())) << "a cancel is not a failure";
}

TEST_F(ProjectTest, AProjectThatCannotBeWrittenKeepsItsMarkAndTheWindowOpen) {
    auto w = openWindow();
    add(*w, QStringLiteral("unsaved"));
    dialogs.answers.push_back(Answer::Yes);
    // The folder does not exist, so writing fails after Yes. The close is refused and the path is
    // not set to the file that failed.
    dialogs.files.push_back(qpath("no-such-folder/p.mfs"));
    QCloseEvent event;
    QApplication::sendEvent(w.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_TRUE(w->IsModified());
    EXPECT_TRUE(w->ProjectPath().isEmpty());
    // The failure is logged under the SaveProject name, apart from the message shown.
    EXPECT_NE(tarnwick::testing::readFile(errorLogPath()).find("SaveProject"), std::string::npos);
    // The user is told which file failed and why.
    ASSERT_EQ(dialogs.plainTexts.size(), 1u);
    EXPECT_TRUE(dialogs.plainTexts[0].contains(qpath("no-such-folder/p.mfs"))) << dialogs.plainTexts[0].toStdString();
    EXPECT_TRUE(dialogs.plainTexts[0].contains(QStringLiteral("could not be saved")));
    EXPECT_TRUE(dialogs.plainTexts[0].contains(QStringLiteral("not found"), Qt::CaseInsensitive))
        << dialogs.plainTexts[0].toStdString();
}

TEST_F(ProjectTest, OpenRefusesAnythingButLowerCaseMfs) {
    auto w = openWindow();
    add(*w, QStringLiteral("keep"));
    dialogs.files.push_back(qpath("kept.mfs"));
    ASSERT_TRUE(w->Save(false));
    // OTHER.MFS does not exist, yet the warning is about the name alone. The upper-case extension
    // is refused before the file is looked at, and the saved project stays open.
    w->OpenProject(qpath("OTHER.MFS"));
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1023});
    EXPECT_EQ(dialogs.shown.at(0).icon, Icon::Warning);
    EXPECT_EQ(w->ProjectPath(), qpath("kept.mfs"));
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("keep"));
}

struct UnreadableCase {
    const char* name;
    // Runs after the valid project is saved and before Open, so only bad.mfs is affected.
    std::function<void(const std::filesystem::path&)> make;  // leaves at the path what cannot be opened
    const char* reason;                                      // a part of the reason shown
};

class UnreadableProject : public WindowFixture, public ::testing::WithParamInterface<UnreadableCase> {};

// The saved project plus one unsaved row make Open ask first. The No queued at 223 discards that
// row only if the load succeeds.
TEST_P(UnreadableProject, ChangesNothingAndSaysWhy) {
    auto w = openWindow();
    add(*w, QStringLiteral("keep"));
    dialogs.files.push_back(qpath("kept.mfs"));
    ASSERT_TRUE(w->Save(false));
    add(*w, QStringLiteral("unsaved"));
    const QString title = w->windowTitle();
    const QStringList recent = RecentFiles(settings).history();
    GetParam().make(path("bad.mfs"));

    dialogs.answers.push_back(Answer::No);  // discard the unsaved row
    w->OpenProject(qpath("bad.mfs"));

    // The question is the only numbered message. The failure itself reaches the user as the one
    // plain-text message checked next.
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1004});
    ASSERT_EQ(dialogs.plainTexts.size(), 1u);
    const QString shown = dialogs.plainTexts[0];
    EXPECT_TRUE(shown.contains(qpath("bad.mfs"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLatin1String(GetParam().reason), Qt::CaseInsensitive)) << shown.toStdString();
    // Both rows, "keep" and the unsaved one, are still there. A failed open keeps the current list
    // even though the user agreed to discard it.
    ASSERT_EQ(w->replacementTab().model().rowCount(), 2);
    EXPECT_EQ(cell(*w, 1, 1), QStringLiteral("unsaved"));
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(w->ProjectPath(), qpath("kept.mfs"));
    // A file that could not be opened is not recorded among the recent files.
    EXPECT_EQ(RecentFiles(settings).history(), recent);
    // Save still writes the project that was open, not the file that failed.
    ASSERT_TRUE(w->Save(false));
    EXPECT_EQ(w->ProjectPath(), qpath("kept.mfs"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableProject,
    ::testing::Values(
        UnreadableCase{"Missing", [](const std::filesystem::path&) {}, "does not exist"},
        UnreadableCase{"NotAProject", [](const std::filesystem::path& p) { std::ofstream(p) << "not a project"; },
                       "Invalid file format"},
        UnreadableCase{"Truncated",
                       [](const std::filesystem::path& p) {
                           // The project is written with SaveProjectFile so the file is valid and
                           // holds one item. Only the later halving makes it unreadable.
                           Application app;
                           app.Items().Add(u"x", u"", u"Normal Search", false, false, false, false, true, false, false,
                                           false, false, false, false, false, false, false, false, u"Item-1");
                           ASSERT_TRUE(SaveProjectFile(p, app));
                           // Cutting the file to half its bytes keeps a valid start but breaks the
                           // rest, and that is reported as a format error.
                           std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
                       },
                       "Invalid file format"},
        UnreadableCase{"AFolder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
                       "access error"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OpenCase {
    const char* name;
    Answer answer;
    bool opens;
};

class OpenOverAModifiedProject : public WindowFixture, public ::testing::WithParamInterface<OpenCase> {};

// The same question before Open, Open with a path (a project given on the
// command line) and a recent file.
TEST_P(OpenOverAModifiedProject, AsksFirst) {
    const OpenCase& c = GetParam();
    {
        // This scope writes other.mfs with the single row "other", which the three ways below
        // open.
        Application app;
        app.Items().Add(u"other", u"", u"Normal Search", false, false, false, false, true, false, false, false, false,
                        false, false, false, false, false, false, u"Item-1");
        ASSERT_TRUE(SaveProjectFile(path("other.mfs"), app));
    }
    // Pass 0 uses the Open menu item, pass 1 uses OpenProject with a path, and pass 2 uses the
    // first entry of the recent-files menu. All three must ask the same question.
    for (int way = 0; way < 3; ++way) {
        // Each pass gets a fresh script, so the queues and the list of shown dialogs hold only
        // that pass's dialogs.
        dialogs = ScriptedDialogs{};
        auto w = openWindow();
        add(*w, QStringLiteral("mine"));
        dialogs.answers.push_back(c.answer);
        // Files are taken in queue order, so the first one goes to whichever file dialog is asked
        // for first.
        dialogs.files.push_back(qpath("other.mfs"));  // the Open dialog, or Save's when the answer is Yes
        dialogs.files.push_back(qpath("mine.mfs"));
        if (way == 0) {
            child<QAction>(*w, "mnuOpen")->trigger();
        } else if (way == 1) {
            w->OpenProject(qpath("other.mfs"));
        } else {
            // The path is recorded in the settings store and then GetMRUFileList rebuilds the menu
            // from it, so the menu's first action is other.mfs.
            RecentFiles(settings).record(qpath("other.mfs"));
            w->GetMRUFileList();
            child<QMenu>(*w, "mnuRecent")->actions().at(0)->trigger();
        }
        ASSERT_FALSE(dialogs.shown.empty()) << way;
        EXPECT_EQ(dialogs.shown[0].number, 1004) << way;
        EXPECT_EQ(dialogs.shown[0].buttons, Buttons::YesNoCancel) << way;
        // Discard loads the "other" row and leaves the project unmodified. Cancel keeps "mine" and
        // its mark.
        EXPECT_EQ(cell(*w, 0, 1), c.opens ? QStringLiteral("other") : QStringLiteral("mine")) << way;
        EXPECT_EQ(w->IsModified(), !c.opens) << way;
        // Removes mine.mfs so that no pass leaves a file behind for the next.
        std::filesystem::remove(path("mine.mfs"));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, OpenOverAModifiedProject,
                         ::testing::Values(OpenCase{"Discard", Answer::No, true},
                                           OpenCase{"Cancel", Answer::Cancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectTest, SaveAsAddsTheExtensionAndAsksBeforeReplacing) {
    auto w = openWindow();
    add(*w, QStringLiteral("first"));
    // A bare name with no extension is saved with .mfs added. The new file is written without the
    // replace question.
    dialogs.files.push_back(qpath("p1"));
    ASSERT_TRUE(w->Save(true));
    EXPECT_EQ(w->ProjectPath(), qpath("p1.mfs"));
    EXPECT_TRUE(std::filesystem::exists(path("p1.mfs")));
    EXPECT_FALSE(std::filesystem::exists(path("p1")));
    EXPECT_TRUE(dialogs.shown.empty()) << "a new file is written without a question";

    // Another name for a file that exists: No leaves it alone.
    tarnwick::testing::writeFile(path("other.mfs"), "precious");
    add(*w, QStringLiteral("second"));
    // other.mfs already exists, so the replace question comes before writing. No makes Save fail
    // without touching the file, the path or the mark.
    dialogs.files.push_back(qpath("other.mfs"));
    dialogs.answers.push_back(Answer::No);
    EXPECT_FALSE(w->Save(true));
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1005});
    EXPECT_EQ(tarnwick::testing::readFile(path("other.mfs")), "precious");
    EXPECT_EQ(w->ProjectPath(), qpath("p1.mfs"));
    EXPECT_TRUE(w->IsModified());

    // The bare name "other" becomes other.mfs once the extension is added, so the question is
    // asked again. That shows the check is made against the final name; Yes then overwrites the
    // file.
    dialogs.files.push_back(qpath("other"));
    dialogs.answers.push_back(Answer::Yes);
    ASSERT_TRUE(w->Save(true));
    EXPECT_EQ(dialogs.numbers(), (std::vector<int>{1005, 1005}));
    EXPECT_EQ(w->ProjectPath(), qpath("other.mfs"));
    EXPECT_NE(tarnwick::testing::readFile(path("other.mfs")), "precious");

    // The project saved under a bare name opens again.
    auto again = openWindow();
    // p1.mfs was saved before "second" was added, so it opens with "first" as its only first row.
    again->OpenProject(qpath("p1.mfs"));
    EXPECT_EQ(cell(*again, 0, 1), QStringLiteral("first"));
}

TEST_F(ProjectTest, NewStartsAnEmptyUntitledProjectAfterTheQuestion) {
    auto w = openWindow();
    add(*w, QStringLiteral("old"));
    child<QLineEdit>(*w, "txtStartFolder")->setText(QStringLiteral("/srv/old/"));
    dialogs.files.push_back(qpath("old.mfs"));
    ASSERT_TRUE(w->Save(false));
    add(*w, QStringLiteral("unsaved"));
    QAction* newProject = child<QAction>(*w, "mnuNew");
    EXPECT_EQ(newProject->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));

    dialogs.answers.push_back(Answer::Cancel);
    // Cancel leaves both rows and the saved path in place.
    newProject->trigger();
    EXPECT_EQ(w->replacementTab().model().rowCount(), 2);
    EXPECT_EQ(w->ProjectPath(), qpath("old.mfs"));

    dialogs.answers.push_back(Answer::No);
    // No empties the list and the items, clears the path and the start folder, selects optLoad(1),
    // titles the project Untitled and leaves it unmodified.
    newProject->trigger();
    EXPECT_EQ(dialogs.numbers(), (std::vector<int>{1004, 1004}));
    EXPECT_EQ(w->replacementTab().model().rowCount(), 0);
    EXPECT_EQ(w->app().Items().Count(), 0);
    EXPECT_TRUE(w->ProjectPath().isEmpty());
    EXPECT_EQ(child<QLineEdit>(*w, "txtStartFolder")->text(), QString());
    EXPECT_TRUE(child<QAbstractButton>(*w, "optLoad(1)")->isChecked());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Untitled - Marrowfin for Word"));
    EXPECT_FALSE(w->IsModified());
    add(*w, QStringLiteral("fresh"));
    // Item keys start again at Item-1 after New.
    EXPECT_EQ(key(*w, 0), QStringLiteral("Item-1"));
    // New does not touch the project file that was open before.
    EXPECT_NE(tarnwick::testing::readFile(path("old.mfs")).size(), 0u);
}

TEST_F(ProjectTest, TheDefaultsFileComesBackAtTheNextStart) {
    {
        auto w = openWindow();
        add(*w, QStringLiteral("remembered"));
        w->close();
    }
    auto w = openWindow();
    // The new window reads the defaults file written by the close. The row comes back, optLoad(1)
    // is selected and nothing counts as modified.
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("remembered"));
    EXPECT_TRUE(child<QAbstractButton>(*w, "optLoad(1)")->isChecked());
    EXPECT_FALSE(w->IsModified());
}

TEST_F(ProjectTest, RoundTripThroughTheCommandLine) {
    {
        auto w = openWindow();
        // Each control below is set to something other than what a new project shows, so the
        // reopened window proves each value came from trip.mfs.
        child<QAbstractButton>(*w, "optLoad(1)")->click();
        child<QComboBox>(*w, "CboSearchType")->setCurrentIndex(1);
        auto* lookIn = w->findChild<QListWidget*>(QStringLiteral("cboLookIn"));
        lookIn->item(0)->setCheckState(Qt::Unchecked);
        lookIn->item(3)->setCheckState(Qt::Checked);
        add(*w, QStringLiteral("colour"), QStringLiteral("color"));
        child<QCheckBox>(*w, "chkFirstOnly")->click();
        add(*w, QStringLiteral("Acme"), QStringLiteral("Acme Ltd"));
        child<QLineEdit>(*w, "txtStartFolder")->setText(QStringLiteral("/srv/letters/"));
        child<QComboBox>(*w, "cboFileTypes")->setCurrentIndex(3);
        child<QCheckBox>(*w, "chkIncludesubfolders")->setChecked(true);
        child<QCheckBox>(*w, "chkBackUpMode")->setChecked(true);
        child<QLineEdit>(*w, "txtPasswordOpen")->setText(QStringLiteral("s3cret"));
        child<QLineEdit>(*w, "txtRevisonProperty")->setText(QStringLiteral("Revision"));
        child<QComboBox>(*w, "cboversion")->setEditText(QStringLiteral("0.1"));
        dialogs.files.push_back(qpath("trip.mfs"));
        ASSERT_TRUE(w->Save(false));
    }
    // A path passed to openWindow is opened as if given on the command line, and its name heads
    // the title.
    auto w = openWindow(qpath("trip.mfs"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("trip.mfs - Marrowfin for Word"));
    ASSERT_EQ(w->replacementTab().model().rowCount(), 2);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("colour"));
    EXPECT_EQ(cell(*w, 0, 2), QStringLiteral("color"));
    EXPECT_EQ(cell(*w, 1, 1), QStringLiteral("Acme"));
    // Columns 3 to 5 show each row's options as text, here the search type chosen and the look-in
    // place ticked before the rows were added.
    EXPECT_EQ(cell(*w, 0, 3), QStringLiteral("Use Wildcards"));
    EXPECT_EQ(cell(*w, 0, 4), QStringLiteral("Inside HyperLink Addresses"));
    EXPECT_EQ(cell(*w, 0, 5), QStringLiteral("Replace First Only"));
    EXPECT_EQ(cell(*w, 1, 5), QStringLiteral("Replace First Only"));
    EXPECT_TRUE(child<QAbstractButton>(*w, "optLoad(1)")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*w, "txtStartFolder")->text(), QStringLiteral("/srv/letters/"));
    EXPECT_EQ(child<QComboBox>(*w, "cboFileTypes")->currentIndex(), 3);
    EXPECT_TRUE(child<QCheckBox>(*w, "chkIncludesubfolders")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*w, "chkBackUpMode")->isChecked());
    // chkRetainFileDates and cboWordVersions were never touched; they come back at their
    // new-project values.
    EXPECT_FALSE(child<QCheckBox>(*w, "chkRetainFileDates")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*w, "txtPasswordOpen")->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(child<QLineEdit>(*w, "txtRevisonProperty")->text(), QStringLiteral("Revision"));
    EXPECT_EQ(child<QComboBox>(*w, "cboversion")->currentText(), QStringLiteral("0.1"));
    EXPECT_EQ(child<QComboBox>(*w, "cboWordVersions")->currentText(), QStringLiteral("Automatic"));
    EXPECT_FALSE(w->IsModified());
}

}  // namespace
}  // namespace tarnwick::gui::testing
