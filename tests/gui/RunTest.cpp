// Runs started from the main window, through the real engine over small
// folders of documents, followed in the processing window.
#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "RunFixture.h"
#include "gui/RunGlobals.h"
#include "gui/results/frmProcessingDocuments.h"
#include "run/RunFlags.h"
#include "support/DocxContent.h"
#include "support/Package.h"

namespace tarnwick::gui::testing {
namespace {

// Three documents, one for each tree: one with occurrences, one without and one that is no package
// at all.
TEST_F(RunTest, ReplaceRunFilesEveryDocumentAndCopiesTheLog) {
    const auto changed = doc("a.docx", "Mr Smith met Smith.");
    const auto plain = doc("b.docx", "Nobody here.");
    // write stores raw bytes, so c.docx cannot be opened as a package and ends in trvErrors.
    const auto broken = mDocs.write("c.docx", "this is no package");
    dialogs.answers = {Answer::Yes};

    runBy("cmdStartReplacing");

    // Only the confirmation is shown; the failed document raises no message of its own.
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1001});
    EXPECT_TRUE(startButtonsEnabled());
    // gSearchOnly is false again once the run has ended.
    EXPECT_FALSE(gSearchOnly);
    EXPECT_EQ(visibleText(readPart(changed, "word/document.xml")), "Mr Jones met Jones.");
    auto& processing = *window->processingWindow();
    EXPECT_TRUE(processing.isVisible());
    EXPECT_EQ(processing.ChangedFileCount, 1);
    // ChangedFileCount counts documents and mChangeCount counts occurrences, so the two Smiths in
    // one file give 1 and 2.
    EXPECT_EQ(processing.mChangeCount, 2);
    EXPECT_EQ(roots(tree("trvChangedFiles")), QStringList{qs(changed)});
    ASSERT_EQ(tree("trvChangedFiles").topLevelItemCount(), 1);
    ASSERT_EQ(tree("trvChangedFiles").topLevelItem(0)->childCount(), 1);
    // Each changed file has one child line per row that matched, written as "find (place) :
    // count".
    EXPECT_EQ(tree("trvChangedFiles").topLevelItem(0)->child(0)->text(0), QStringLiteral("Smith (Body) : 2"));
    EXPECT_EQ(roots(tree("trvNotChangedFiles")), QStringList{qs(plain)});
    EXPECT_EQ(roots(tree("trvErrors")), QStringList{qs(broken)});
    ASSERT_EQ(tree("trvErrors").topLevelItemCount(), 1);
    ASSERT_EQ(tree("trvErrors").topLevelItem(0)->childCount(), 1);
    // The error node's child carries the reason, which this test only requires to be non-empty.
    EXPECT_FALSE(tree("trvErrors").topLevelItem(0)->child(0)->text(0).isEmpty());
    EXPECT_EQ(label("lblChangesMade"), QStringLiteral("Replacements made: 2"));
    // A failed document is counted with the others: the run says it finished.
    EXPECT_EQ(label("lblDocChanged"),
              QStringLiteral("Finished: 1 of 3 documents changed, 1 without occurrences, 1 failed."));
    // The button reads Close once the run has ended; during a run it reads Stop.
    EXPECT_EQ(child<QPushButton>(processing, "cmdOK")->text(), QStringLiteral("&Close"));

    QTest::mouseClick(child<QPushButton>(processing, "cmdCopyLog"), Qt::LeftButton);
    // The copied log holds the changed and unchanged files, in lines ending with CRLF and with
    // tab-indented child lines. The failed c.docx is not in it.
    EXPECT_EQ(QApplication::clipboard()->text(), qs(changed) +
                                                     " - At least 1 occurrence(s) found \r\n\tSmith (Body) : 2\r\n" +
                                                     qs(plain) + " - No occurrence(s) found \r\n");
}

// Answering No to the confirmation still writes the defaults file, but it runs nothing and leaves
// the processing window hidden.
TEST_F(RunTest, AnsweringNoSavesTheDefaultsAndShowsNothing) {
    doc("a.docx", "Smith");
    // The defaults file is removed first, so its existence afterwards proves that the No answer
    // wrote it.
    std::filesystem::remove(defaultsFile());
    dialogs.answers = {Answer::No};

    runBy("cmdStartReplacing");

    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1001});
    EXPECT_TRUE(std::filesystem::exists(defaultsFile()));
    EXPECT_TRUE(startButtonsEnabled());
    // The processing window has been created but is never shown.
    ASSERT_NE(window->processingWindow(), nullptr);
    EXPECT_FALSE(window->processingWindow()->isVisible());
    EXPECT_EQ(visibleText(readPart(mDocs / "a.docx", "word/document.xml")), "Smith");
}

TEST_F(RunTest, SearchFromTheMenuChangesNothingAndCountsOccurrences) {
    const auto file = doc("a.docx", "Smith and Smith");
    const std::string before = readFile(file);
    dialogs.answers = {Answer::Yes};

    // runBy finds mnuStartProcessing as an action and triggers it. That starts a search, so the
    // file's bytes stay the same and the label counts occurrences, not replacements.
    runBy("mnuStartProcessing");

    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(label("lblChangesMade"), QStringLiteral("Occurrences found: 2"));
    EXPECT_EQ(roots(tree("trvChangedFiles")), QStringList{qs(file)});
    EXPECT_FALSE(gSearchOnly);
    EXPECT_TRUE(startButtonsEnabled());
}

// With no documents, the clauses about files without occurrences and failed files are left out.
// Three documents gave "1 of 3 … , 1 without occurrences, 1 failed."; zero documents give only "0
// of 0 documents changed.".
TEST_F(RunTest, AFolderWithoutDocumentsEndsInTheFinalState) {
    dialogs.answers = {Answer::Yes};

    runBy("cmdStartSearching");

    auto& processing = *window->processingWindow();
    EXPECT_EQ(child<QProgressBar>(processing, "pgbar1")->value(), 100);
    EXPECT_EQ(label("lblChangesMade"), QStringLiteral("Occurrences found: 0"));
    EXPECT_EQ(label("lblDocChanged"), QStringLiteral("Finished: 0 of 0 documents changed."));
    EXPECT_EQ(child<QPushButton>(processing, "cmdOK")->text(), QStringLiteral("&Close"));
}

// The check table: the first failing check shows its message and moves on
// to the control named; no run starts.
TEST_F(RunTest, ChecksStopARunBeforeItStarts) {
    // An existing file to name as the start folder, which gives message 1037.
    const auto aFile = mDocs.write("list.txt", "x");
    // rowsFrom: the rows come from a list file of that name instead of the grid;
    // names: the documents are those named in a text file instead of a folder's.
    struct Case {
        const char* name;
        QString folder;
        bool emptyGrid;
        int message;
        int tab;
        std::optional<QString> rowsFrom = std::nullopt;
        std::optional<QString> names = std::nullopt;
    };
    // Each case gives the message expected and the tab the window must move to. An empty QString
    // in rowsFrom or names means the file option is chosen but no file is named.
    const Case cases[] = {
        {"empty grid", qs(mDocs.path()), true, 1012, 0},
        {"no start folder", QString(), false, 1014, 1},
        {"blank start folder", QStringLiteral("   "), false, 1013, 1},
        {"missing start folder", qs(mDocs / "nowhere"), false, 1013, 1},
        {"start folder is a file", qs(aFile), false, 1037, 1},
        {"list file not named", qs(mDocs.path()), false, 1011, 0, QString()},
        {"file of names not named", qs(mDocs.path()), false, 1011, 1, std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so no state from an earlier case carries over.
        window = openWindow();
        // optLoad(1) takes the rows from the grid; optLoad(0), set below, takes them from a list
        // file.
        child<QAbstractButton>(*window, "optLoad(1)")->setChecked(true);
        if (!c.emptyGrid) add(*window, QStringLiteral("Smith"));
        if (c.rowsFrom) {
            child<QAbstractButton>(*window, "optLoad(0)")->setChecked(true);
            child<QLineEdit>(*window, "txtLoadsearch")->setText(*c.rowsFrom);
        }
        child<QAbstractButton>(*window, c.names ? "optFileProcess(1)" : "optFileProcess(0)")->setChecked(true);
        child<QLineEdit>(*window, "txtStartFolder")->setText(c.folder);
        if (c.names) child<QLineEdit>(*window, "txtGetFileName")->setText(*c.names);
        // The tab is reset to 0 so that a move to tab 1 can only come from the failed check.
        child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(0);
        dialogs.shown.clear();

        runBy("cmdStartReplacing");

        EXPECT_EQ(dialogs.numbers(), std::vector<int>{c.message});
        ASSERT_FALSE(dialogs.shown.empty());
        // The last message shown is the check's warning.
        EXPECT_EQ(dialogs.shown.back().icon, Icon::Warning);
        EXPECT_TRUE(startButtonsEnabled());
        EXPECT_EQ(child<QTabWidget>(*window, "SSTab1")->currentIndex(), c.tab);
    }
}

// A list file that holds only its headings passes the checks but gives no
// rows to run with: the run is refused after the confirmation.
TEST_F(RunTest, AnEmptyListFileStartsNoRun) {
    const auto file = doc("a.docx", "Smith");
    const std::string before = readFile(file);
    // A second window with an empty grid exports a list file that holds only its headings.
    auto empty = openWindow();
    child<QAbstractButton>(*empty, "optLoad(1)")->setChecked(true);
    dialogs.files.push_back(qs(mDocs / "rows.csv"));
    empty->mnuExportList_Click();
    ASSERT_TRUE(std::filesystem::exists(mDocs / "rows.csv"));
    // The fixture's window, which has a Smith row in its grid, is switched to read its rows from
    // that empty file.
    child<QAbstractButton>(*window, "optLoad(0)")->setChecked(true);
    child<QLineEdit>(*window, "txtLoadsearch")->setText(qs(mDocs / "rows.csv"));
    dialogs.shown.clear();
    dialogs.answers = {Answer::Yes};

    runBy("cmdStartReplacing");

    // 1001 is the confirmation. 1003 follows once the file has been read and gave no rows.
    EXPECT_EQ(dialogs.numbers(), (std::vector<int>{1001, 1003}));
    EXPECT_FALSE(window->isRunning());
    EXPECT_TRUE(startButtonsEnabled());
    // The window exists, because the run got past the confirmation, but it is never shown.
    EXPECT_FALSE(window->processingWindow()->isVisible());
    EXPECT_EQ(readFile(file), before);
}

// Help on the confirmation shows the help and asks again; only Yes runs.
TEST_F(RunTest, HelpOnTheConfirmationAsksAgainAndNeverStartsTheRun) {
    const auto file = doc("a.docx", "Smith");
    const std::string before = readFile(file);
    // Both cases run in turn on the same window and document. The first leaves a.docx as it is, so
    // the second still finds Smith to replace.
    struct Case {
        const char* name;
        std::deque<Answer> answers;
        bool runs;
    };
    const Case cases[] = {
        {"help, then no", {Answer::Help, Answer::No}, false},
        {"help twice, then yes", {Answer::Help, Answer::Help, Answer::Yes}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        dialogs.answers = c.answers;

        runBy("cmdStartReplacing");

        // Each Help asks again, so there is one 1001 for each queued answer: two in the first case
        // and three in the second.
        EXPECT_EQ(dialogs.numbers(), std::vector<int>(c.answers.size(), 1001));
        EXPECT_EQ(dialogs.shown.at(0).buttons, Buttons::YesNoHelp);
        EXPECT_EQ(readFile(file) != before, c.runs);
        EXPECT_EQ(window->processingWindow()->isVisible(), c.runs);
    }
    // After both cases only the Yes has changed the document, giving Smith -> Jones.
    EXPECT_EQ(visibleText(readPart(file, "word/document.xml")), "Jones");
}

// Reports reach the window through its event loop, which keeps serving
// everything else between them: a timer ticks between the first and the
// last report of a run over a few hundred small documents.
TEST_F(RunTest, TheEventLoopIsServedBetweenReports) {
    for (int i = 0; i < 300; ++i) doc("d" + std::to_string(1000 + i) + ".docx", "Smith");
    window->setRunJobs(2);
    dialogs.answers = {Answer::Yes};
    int ticks = 0;
    QTimer timer;
    // An interval of 0 fires the timer on every pass of the event loop, so ticks grows only while
    // the loop is served.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    QSignalSpy ended(window.get(), &frmMain::runEnded);
    QTest::mouseClick(child<QPushButton>(*window, "cmdStartReplacing"), Qt::LeftButton);
    // The run is still going when the click returns, so the reports after it must come through the
    // event loop.
    ASSERT_TRUE(window->isRunning());
    // Reports are handed over through the event loop, so none has been filed yet.
    std::vector<int> ticksAtReports;
    // Each change of the progress bar records how many ticks had passed by then.
    QObject::connect(child<QProgressBar>(*window->processingWindow(), "pgbar1"), &QProgressBar::valueChanged,
                     [&] { ticksAtReports.push_back(ticks); });
    ASSERT_TRUE(ended.wait(60000));

    ASSERT_GE(ticksAtReports.size(), 2u);
    // More ticks at the last report than at the first shows that the loop ran between reports, not
    // only after them.
    EXPECT_GT(ticksAtReports.back(), ticksAtReports.front());
    EXPECT_EQ(window->processingWindow()->ChangedFileCount, 300);
}

// A processing window shrunk far below its layout's size lays out without
// a failure, during a run and after it.
TEST_F(RunTest, AVerySmallProcessingWindowRaisesNoError) {
    for (int i = 0; i < 20; ++i) doc("d" + std::to_string(i) + ".docx", "Smith");
    dialogs.answers = {Answer::Yes};
    QSignalSpy ended(window.get(), &frmMain::runEnded);
    QTest::mouseClick(child<QPushButton>(*window, "cmdStartReplacing"), Qt::LeftButton);
    auto& processing = *window->processingWindow();
    // The window is shrunk while the run may still be going, and events are processed so that the
    // layout happens at once.
    processing.resize(50, 50);
    QCoreApplication::processEvents();
    if (window->isRunning()) {
        ASSERT_TRUE(ended.wait(60000));
    }
    // After the run, an even smaller size and a regrow are laid out again.
    processing.resize(1, 1);
    QCoreApplication::processEvents();
    processing.resize(50, 50);
    QCoreApplication::processEvents();

    EXPECT_TRUE(processing.isVisible());
    EXPECT_EQ(processing.ChangedFileCount, 20);
    // No error message was shown and no error log was written.
    EXPECT_TRUE(dialogs.plainTexts.empty());
    EXPECT_FALSE(std::filesystem::exists(errorLogPath()));
}

TEST_F(RunTest, StopEndsTheRunBetweenDocuments) {
    constexpr int kDocuments = 300;
    // Each document holds "Smith " followed by 200 x's; a replaced one must read "Jones " with the
    // same padding.
    const std::string original = "Smith " + std::string(200, 'x');
    for (int i = 0; i < kDocuments; ++i) doc("d" + std::to_string(1000 + i) + ".docx", original);
    // The bytes of every document before the run, to tell afterwards which ones were written.
    std::map<std::filesystem::path, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(mDocs.path()))
        before[entry.path()] = readFile(entry.path());
    window->setRunJobs(2);
    dialogs.answers = {Answer::Yes};

    QSignalSpy ended(window.get(), &frmMain::runEnded);
    QTest::mouseClick(child<QPushButton>(*window, "cmdStartReplacing"), Qt::LeftButton);
    ASSERT_TRUE(window->isRunning());
    // The start button is disabled while a run is going.
    EXPECT_FALSE(child<QPushButton>(*window, "cmdStartReplacing")->isEnabled());
    auto& processing = *window->processingWindow();
    // That the window is served meanwhile is TheEventLoopIsServedBetweenReports'
    // concern; counting timer ticks here made this test depend on the load.
    QTRY_VERIFY_WITH_TIMEOUT(processing.ChangedFileCount >= 20, 60000);
    auto* ok = child<QPushButton>(processing, "cmdOK");
    // A window open from an earlier attempt would show Close; this one was just made.
    EXPECT_EQ(ok->text(), QStringLiteral("&Stop"));
    // The button turns to Close as soon as Stop is pressed, before the run has reported its end.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(ok->text(), QStringLiteral("&Close"));
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_TRUE(startButtonsEnabled());

    int changed = 0;
    // Each document is either unchanged or fully replaced, never half written. Their count must
    // match the window's ChangedFileCount.
    for (const auto& [file, bytes] : before) {
        const std::string now = readFile(file);
        if (now == bytes) continue;
        ++changed;
        EXPECT_EQ(visibleText(readPart(file, "word/document.xml")), "Jones " + std::string(200, 'x')) << file;
    }
    EXPECT_EQ(changed, processing.ChangedFileCount);
    // Fewer than all 300 were changed, so the stop took effect before the folder was finished.
    EXPECT_LT(changed, kDocuments);
}

TEST_F(RunTest, DoubleClickOnADeletedFileSaysFileNotFound) {
    const auto file = doc("a.docx", "Smith");
    dialogs.answers = {Answer::Yes};
    // A search lists a.docx under the changed files, and then the file is deleted behind the
    // window.
    runBy("cmdStartSearching");
    std::filesystem::remove(file);
    auto& changed = tree("trvChangedFiles");
    ASSERT_EQ(changed.topLevelItemCount(), 1);

    // A child line such as "Smith (Body) : 1" names no file, so opening it shows nothing. Only the
    // file node reports the missing file.
    window->processingWindow()->OPenDocument(changed.topLevelItem(0)->child(0));
    EXPECT_TRUE(dialogs.plainTexts.empty()) << "a line node opens nothing";
    window->processingWindow()->OPenDocument(changed.topLevelItem(0));
    EXPECT_EQ(dialogs.plainTexts, std::vector<QString>{QStringLiteral("File not found")});
}

}  // namespace
}  // namespace tarnwick::gui::testing
