// The processing window at the end of a run and afterwards: how it says the
// run ended, a second run in the same window, what is locked meanwhile, the
// result trees (sorting, filtering, long reasons, opening a document or its
// folder) and the results saved to a file.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <fstream>

#include "RunFixture.h"
#include "gui/AppLanguage.h"
#include "gui/GuiMessages.h"
#include "gui/desktop/DesktopOpener.h"
#include "gui/results/PreviewModel.h"
#include "gui/results/PreviewPanel.h"
#include "gui/results/frmProcessingDocuments.h"
#include "lists/workbook/Workbook.h"
#include "run/ReportEvent.h"

namespace tarnwick::gui::testing {
namespace {

// Returns the column-0 texts of the top-level items that are not hidden, in tree order. Filtering
// hides items rather than removing them.
QStringList visibleRoots(QTreeWidget& tree) {
    QStringList texts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (!tree.topLevelItem(i)->isHidden()) texts << tree.topLevelItem(i)->text(0);
    return texts;
}

// A processing window on its own, fed reports as the run control feeds it.
class ResultsWindowTest : public WindowFixture {
protected:
    // One find text of a reported document and the occurrences counted in its body.
    struct Row {
        const char* find;
        int body;
    };

    // The window gets the fixture's scripted dialogs and no parent window.
    void SetUp() override { window = std::make_unique<frmProcessingDocuments>(dialogs, nullptr); }

    // Builds one body entry per row and hands the same entries to the window twice.
    // AddChangedFiles fills the trees, and recordReport keeps the report that the log and saved
    // results are made from.
    void file(const QString& path, std::vector<Row> rows, bool failed = false, const QString& reason = {}) {
        Entries entries;
        for (const Row& row : rows) {
            Entry entry;
            entry.FindWhat = u16(QString::fromUtf8(row.find));
            entry.Body = true;
            Entry* added = entries.AddByObject(entry);
            // The count is set through the pointer that AddByObject returns, so it lands on the
            // entry held in entries.
            added->counts().BodyCount = row.body;
        }
        window->AddChangedFiles(path, entries, failed, reason);
        window->recordReport(ReportEvent::capture(u16(path), failed, u16(reason), entries));
    }
    QTreeWidget& tree(const char* name) { return *child<QTreeWidget>(*window, name); }
    QString progressText() { return child<QLabel>(*window, "lblDocChanged")->text(); }

    std::unique_ptr<frmProcessingDocuments> window;
};

// The end of a stopped run counts what was done and what was not, with the
// numbers written as the language writes them.
TEST_F(ResultsWindowTest, AStoppedRunSaysHowFarItGotInTheLanguagesNumbers) {
    struct Case {
        const char* language;
        const char* expected;
    };
    const Case cases[] = {
        {"English.lng", "Stopped after 1,495 of 2,000 documents; 505 were not processed."},
        {"German.lng", "Angehalten nach 1.495 von 2.000 Dokumenten; 505 wurden nicht bearbeitet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        gLanguageFile = c.language;
        window->LoadLng();
        window->beginRun(false, {u"Smith"});
        // Of 1495 documents, the first 1000 have an occurrence and document 7 fails. The other 494
        // have none.
        for (int i = 0; i < 1495; ++i)
            file(QStringLiteral("/docs/d%1.docx").arg(i), {{"Smith", i < 1000 ? 1 : 0}}, i == 7, QStringLiteral("x"));
        // As the expected sentence shows, 2000 is the planned count and 1495 the processed count;
        // the flag after them marks the stop. The 505 shown is 2000 − 1495.
        window->endRun({2000, 1495, true, false});
        EXPECT_EQ(progressText(), QString::fromUtf8(c.expected));
    }
    // A stop that came after the last document leaves nothing undone: the run finished.
    gLanguageFile = "English.lng";
    window->LoadLng();
    window->beginRun(false, {u"Smith"});
    file(QStringLiteral("/docs/a.docx"), {{"Smith", 1}});
    // Here the processed count equals the planned one, so the stop flag changes nothing and the
    // run reads as finished.
    window->endRun({1, 1, true, false});
    EXPECT_EQ(progressText(), QStringLiteral("Finished: 1 of 1 documents changed, 0 without occurrences, 0 failed."));
}

TEST_F(ResultsWindowTest, TreesSortByNameAndCountAndTheLogKeepsTheRunsOrder) {
    // The window is shown and events are processed so that the header has real geometry for the
    // clicks.
    window->show();
    window->beginRun(true, {u"Smith", u"Jones"});
    file(QStringLiteral("/docs/beta.docx"), {{"Smith", 1}});
    file(QStringLiteral("/docs/alpha.docx"), {{"Smith", 2}, {"Jones", 9}});
    file(QStringLiteral("/docs/gamma.docx"), {{"Smith", 5}});
    window->endRun({3, 3, false, false});
    const QString log = window->logText();
    auto& changed = tree("trvChangedFiles");
    child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
    QApplication::processEvents();
    auto clickHeader = [&](int section) {
        QHeaderView* header = changed.header();
        // Clicks 5 pixels inside the left edge of the section, at mid-height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    };
    EXPECT_EQ(visibleRoots(changed), (QStringList{"/docs/beta.docx", "/docs/alpha.docx", "/docs/gamma.docx"}))
        << "the reports' order until the user sorts";

    // The first click on the name column sorts ascending, and the second click reverses it.
    clickHeader(0);
    EXPECT_EQ(visibleRoots(changed), (QStringList{"/docs/alpha.docx", "/docs/beta.docx", "/docs/gamma.docx"}));
    clickHeader(0);
    EXPECT_EQ(visibleRoots(changed), (QStringList{"/docs/gamma.docx", "/docs/beta.docx", "/docs/alpha.docx"}));
    // By count: a document's total (alpha 11, gamma 5, beta 1), compared as numbers.
    clickHeader(1);
    clickHeader(1);
    // The test reads which way the count sort ended up instead of assuming what direction two
    // clicks give, and then checks the order that matches it.
    const Qt::SortOrder order = changed.header()->sortIndicatorOrder();
    const QStringList byCount{"/docs/alpha.docx", "/docs/gamma.docx", "/docs/beta.docx"};
    EXPECT_EQ(visibleRoots(changed),
              order == Qt::DescendingOrder ? byCount : QStringList(byCount.rbegin(), byCount.rend()));
    EXPECT_EQ(window->logText(), log) << "the copied log keeps the order of the run";
    // The log lists alpha's lines in the order reported: Smith, then Jones.
    EXPECT_TRUE(log.indexOf(QStringLiteral("\tSmith (Body) : 2")) < log.indexOf(QStringLiteral("\tJones (Body) : 9")));
}

TEST_F(ResultsWindowTest, TheFilterShowsMatchingDocumentsAndLines) {
    window->beginRun(false, {u"Smith", u"Jones"});
    file(QStringLiteral("/docs/beta.docx"), {{"Smith", 1}});
    file(QStringLiteral("/docs/alpha.docx"), {{"Smith", 2}, {"Jones", 9}});
    file(QStringLiteral("/docs/plain.docx"), {{"Smith", 0}});
    // A zero count with no failure puts plain under trvNotChangedFiles. The failed document goes
    // under trvErrors with its reason.
    file(QStringLiteral("/docs/broken.docx"), {{"Smith", 0}}, true, QStringLiteral("The file is damaged"));
    auto* filter = child<QLineEdit>(*window, "txtFilter");
    auto& changed = tree("trvChangedFiles");
    // Returns the child-line texts of one top-level file node that are still visible. Index 1 is
    // alpha, the second document reported.
    auto lines = [&](int file) {
        QStringList texts;
        const QTreeWidgetItem* node = changed.topLevelItem(file);
        for (int i = 0; i < node->childCount(); ++i)
            if (!node->child(i)->isHidden()) texts << node->child(i)->text(0);
        return texts;
    };
    struct Case {
        const char* typed;
        QStringList changed, notChanged, errors;
        QStringList alphaLines;
    };
    // The filter ignores case and matches paths, find lines and failure reasons. "jones" keeps
    // alpha but hides its Smith line, and "damaged" finds the broken document by its reason alone.
    const Case cases[] = {
        {"",
         {"/docs/beta.docx", "/docs/alpha.docx"},
         {"/docs/plain.docx"},
         {"/docs/broken.docx"},
         {"Smith (Body) : 2", "Jones (Body) : 9"}},
        {"ALPHA", {"/docs/alpha.docx"}, {}, {}, {"Smith (Body) : 2", "Jones (Body) : 9"}},
        {"jones", {"/docs/alpha.docx"}, {}, {}, {"Jones (Body) : 9"}},
        {"damaged", {}, {}, {"/docs/broken.docx"}, {}},
        {"nowhere", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from an empty filter and types key by key, as a user would.
        filter->clear();
        QTest::keyClicks(filter, QString::fromUtf8(c.typed));
        EXPECT_EQ(visibleRoots(changed), c.changed);
        EXPECT_EQ(visibleRoots(tree("trvNotChangedFiles")), c.notChanged);
        EXPECT_EQ(visibleRoots(tree("trvErrors")), c.errors);
        // Alpha's lines are checked only in the cases that expect lines to be visible.
        if (!c.alphaLines.isEmpty()) {
            EXPECT_EQ(lines(1), c.alphaLines);
        }
    }
    // A document filed while a filter is typed is filtered as it arrives.
    filter->setText(QStringLiteral("delta"));
    file(QStringLiteral("/docs/epsilon.docx"), {{"Smith", 3}});
    file(QStringLiteral("/docs/delta.docx"), {{"Smith", 3}});
    EXPECT_EQ(visibleRoots(changed), QStringList{"/docs/delta.docx"});
}

// A reason longer than the window is wide can be read whole: the line wraps
// and the reason and the file's node carry it as their tooltip.
TEST_F(ResultsWindowTest, ALongFailureReasonCanBeReadWhole) {
    // Showing the window gives the items real sizes for visualItemRect.
    window->show();
    const QString reason = QStringLiteral(
        "The document could not be opened because its package is damaged: the part "
        "word/document.xml ends before its root element is closed, so nothing of it was read "
        "and the file was left exactly as it was found on the disk.");
    window->beginRun(false, {u"Smith"});
    file(QStringLiteral("/docs/broken.docx"), {{"Smith", 0}}, true, reason);
    child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(3);
    QApplication::processEvents();
    auto& errors = tree("trvErrors");
    QTreeWidgetItem* fileNode = errors.topLevelItem(0);
    ASSERT_EQ(fileNode->childCount(), 1);
    QTreeWidgetItem* reasonNode = fileNode->child(0);
    EXPECT_EQ(reasonNode->toolTip(0), reason);
    EXPECT_TRUE(fileNode->toolTip(0).contains(reason));
    const QRect shown = errors.visualItemRect(reasonNode);
    const QFontMetrics metrics(errors.font());
    // These two checks make sure the reason really is wider than its row, so the wrap check that
    // follows proves something.
    ASSERT_GT(metrics.horizontalAdvance(reason), shown.width()) << "the reason must not fit on one line";
    EXPECT_GE(shown.height(), 2 * metrics.lineSpacing()) << "the reason wraps onto more lines";
}

// Puts the window's language back to English when a test has changed it.
struct EnglishAgain {
    // Restores English when the guard goes out of scope. That also happens when an ASSERT leaves
    // the test early, so the next test does not start in German.
    ~EnglishAgain() {
        gLanguageFile = "English.lng";
        applyLanguage();
    }
};

// The engine's reasons are shown in the window's language with their
// variable parts as given, and again in the other language after a switch.
TEST_F(ResultsWindowTest, FailureReasonsAreShownInTheWindowsLanguageAndFollowASwitch) {
    EnglishAgain englishAgain;
    struct Case {
        const char* reason;  // as the core gives it
        const char* german;
    };
    const Case cases[] = {
        {"The document is read-only", "Das Dokument ist schreibgeschützt"},
        {"The document changed after the preview", "Das Dokument wurde nach der Vorschau geändert"},
        // LibreOffice's own words stay as it said them.
        {"LibreOffice could not open the document: General input/output error",
         "LibreOffice konnte das Dokument nicht öffnen: General input/output error"},
        // Where the text differs is a phrase of its own; the words quoted stay.
        {"Converting the document back to its own format would change its text beyond the replacements (after "
         "\"The new\", \"mill\" would become \"mall\"); the document was left unchanged",
         "Das Zurückwandeln in sein eigenes Format würde den Text des Dokuments über die Ersetzungen hinaus ändern "
         "(nach \"The new\" würde \"mill\" zu \"mall\"); das Dokument blieb unverändert"},
        {"The document holds Basic macros, which converting it back to .odt would drop (allow the loss with the "
         "option \"Allow Losses In Older Formats\" or --allow-round-trip-loss); the document was left unchanged",
         "Das Dokument enthält Basic-Makros, die beim Zurückwandeln nach .odt verloren gingen (lassen Sie den Verlust "
         "mit der Option „Verluste bei älteren Formaten zulassen“ oder --allow-round-trip-loss zu); das Dokument "
         "blieb unverändert"},
        // A reason no key knows is shown as the core wrote it.
        {"A reason added later", "A reason added later"},
    };
    gLanguageFile = "German.lng";
    applyLanguage();
    window->beginRun(false, {u"Smith"});
    // Each reason goes to its own failed document, /docs/i.docx, so top-level item i holds case i.
    for (size_t i = 0; i < std::size(cases); ++i)
        file(QStringLiteral("/docs/%1.docx").arg(i), {{"Smith", 0}}, true, QString::fromUtf8(cases[i].reason));
    auto& errors = tree("trvErrors");
    ASSERT_EQ(errors.topLevelItemCount(), static_cast<int>(std::size(cases)));
    auto reasonShown = [&](size_t i) { return errors.topLevelItem(static_cast<int>(i))->child(0); };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].reason);
        EXPECT_EQ(reasonShown(i)->text(0), QString::fromUtf8(cases[i].german));
        EXPECT_EQ(reasonShown(i)->toolTip(0), QString::fromUtf8(cases[i].german));
        // A file node's tooltip is its path, a newline and the translated reason.
        EXPECT_EQ(errors.topLevelItem(static_cast<int>(i))->toolTip(0),
                  QStringLiteral("/docs/%1.docx\n").arg(i) + QString::fromUtf8(cases[i].german));
    }
    gLanguageFile = "English.lng";
    applyLanguage();
    // After switching back, the same items show the core's English text, so the items are
    // retranslated where they are.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(reasonShown(i)->text(0), QString::fromUtf8(cases[i].reason));
}

// A language file without a reason's text shows the reason in English, never nothing.
TEST_F(ResultsWindowTest, AReasonTheLanguageFileLacksIsShownInEnglish) {
    EnglishAgain englishAgain;
    // Partial.lng has a text only for the read-only reason; any other reason falls back to
    // English.
    tarnwick::testing::writeFile(mProgram / "Languages" / "Partial.lng", "[FailureReasons]\nReadOnly=Nur lesbar\n");
    gLanguageFile = "Partial.lng";
    applyLanguage();
    window->beginRun(false, {u"Smith"});
    file(QStringLiteral("/docs/a.docx"), {{"Smith", 0}}, true, QStringLiteral("The document is read-only"));
    file(QStringLiteral("/docs/b.docx"), {{"Smith", 0}}, true,
         QStringLiteral("The document changed after the preview"));
    auto& errors = tree("trvErrors");
    EXPECT_EQ(errors.topLevelItem(0)->child(0)->text(0), QStringLiteral("Nur lesbar"));
    EXPECT_EQ(errors.topLevelItem(1)->child(0)->text(0), QStringLiteral("The document changed after the preview"));
}

// The window opens wide enough for every tab caption, the Preview tab's too,
// in each shipped language, without a scrolled or shortened tab bar.
TEST_F(ResultsWindowTest, TheWindowOpensShowingEveryTabWhole) {
    EnglishAgain englishAgain;
    for (const char* language : {"English.lng", "German.lng"}) {
        SCOPED_TRACE(language);
        gLanguageFile = language;
        applyLanguage();
        // Each language gets a new window with its geometry kept in the fixture's settings and the
        // Preview page added, as a run adds it.
        frmProcessingDocuments processing(dialogs, nullptr);
        processing.rememberGeometryIn(settings);
        auto* preview = new PreviewPanel(PreviewPanel::Use::Ticking);
        processing.addPage(preview, preview->caption());
        processing.show();
        QApplication::processEvents();
        QTabBar* bar = child<QTabWidget>(processing, "SSTab1")->tabBar();
        EXPECT_LE(bar->sizeHint().width(), bar->width()) << "every caption fits";
        const QRect last = bar->tabRect(bar->count() - 1);
        EXPECT_LE(last.right(), bar->rect().right()) << "the last tab is in sight";
        // QTabBar's scroll arrows are QToolButton children; none may be visible.
        for (auto* scroll : bar->findChildren<QToolButton*>()) EXPECT_FALSE(scroll->isVisible()) << "no scrolling";
    }
}

// A size the user gives the window is where the next one opens; one too
// narrow for the tabs grows to show them.
TEST_F(ResultsWindowTest, TheWindowOpensAtTheSizeTheUserGaveIt) {
    QSize wide;
    {
        frmProcessingDocuments first(dialogs, nullptr);
        first.rememberGeometryIn(settings);
        first.show();
        QApplication::processEvents();
        // The first window is made 150 by 120 pixels larger than its opening size, and closing it
        // stores that size.
        wide = first.size() + QSize(150, 120);
        first.resize(wide);
        QApplication::processEvents();
        first.close();
    }
    {
        frmProcessingDocuments second(dialogs, nullptr);
        second.rememberGeometryIn(settings);
        second.show();
        QApplication::processEvents();
        EXPECT_EQ(second.size(), wide);
        // Narrowing the second window to 120 pixels makes it too narrow for the tabs. The third
        // window widens to fit them but keeps the stored height.
        second.resize(120, wide.height());
        QApplication::processEvents();
        second.close();
    }
    frmProcessingDocuments third(dialogs, nullptr);
    third.rememberGeometryIn(settings);
    third.show();
    QApplication::processEvents();
    QTabBar* bar = child<QTabWidget>(third, "SSTab1")->tabBar();
    EXPECT_LE(bar->sizeHint().width(), bar->width());
    EXPECT_EQ(third.height(), wide.height());
}

// The preview's page takes the new language while it is open: its tab, its
// headings, its button and its summary.
TEST_F(ResultsWindowTest, ThePreviewPageFollowsALanguageSwitch) {
    EnglishAgain englishAgain;
    window->beginRun(false, {u"Smith"});
    auto* preview = new PreviewPanel(PreviewPanel::Use::Ticking);
    window->addPage(preview, preview->caption());
    auto* notPreviewed = new PreviewPanel(PreviewPanel::Use::NotPreviewed);
    window->addPage(notPreviewed, notPreviewed->caption());
    auto texts = [&] {
        auto& tabs = *child<QTabWidget>(*window, "SSTab1");
        const QAbstractItemModel& model = preview->model();
        // Tabs 4 and 5 are the two pages added after the window's own tabs, at indexes 0 to 3.
        return QStringList{tabs.tabText(4),
                           tabs.tabText(5),
                           model.headerData(0, Qt::Horizontal).toString(),
                           model.headerData(1, Qt::Horizontal).toString(),
                           child<QPushButton>(*preview, "cmdReplaceTicked")->text(),
                           child<QLabel>(*preview, "lblPreviewSummary")->text()};
    };
    const QStringList english = texts();
    EXPECT_EQ(english.value(0), QStringLiteral("Preview"));
    gLanguageFile = "German.lng";
    applyLanguage();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Vorschau"), QStringLiteral("Nicht in der Vorschau"),
                                    QStringLiteral("Ersetzung im Zusammenhang"), QStringLiteral("Zeile, Ort, Nummer"),
                                    QStringLiteral("Angehakte &ersetzen"),
                                    QStringLiteral("0 von 0 Ersetzungen in 0 Dokumenten angehakt. Noch ist nichts "
                                                   "geändert.")}));
    gLanguageFile = "English.lng";
    applyLanguage();
    EXPECT_EQ(texts(), english);
}

// Message boxes carry the title and icon the messages call for: the
// confirmation before a run is titled "Warning" (in the language's words).
TEST_F(WindowFixture, MessagesCarryTheirTitleAndIcon) {
    struct Case {
        const char* language;
        int number;
        Buttons buttons;
        QString title;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"English.lng", 1001, Buttons::YesNoHelp, QStringLiteral("Warning"), QMessageBox::Warning},
        {"German.lng", 1001, Buttons::YesNoHelp, QStringLiteral("Warnung"), QMessageBox::Warning},
        {"English.lng", 1024, Buttons::Ok, QApplication::applicationDisplayName(), QMessageBox::Warning},
        {"English.lng", 1019, Buttons::Ok, QApplication::applicationDisplayName(), QMessageBox::Critical},
        {"English.lng", 1003, Buttons::Ok, QApplication::applicationDisplayName(), QMessageBox::NoIcon},
    };
    // Uses the real message boxes rather than the script, since the title and icon exist only on a
    // real box.
    QtDialogs real;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        gLanguageFile = c.language;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The timer fires once the modal box's loop runs. It reads the box and rejects it so that
        // message() returns; if no modal box is active, title and icon keep their defaults and the
        // checks fail.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            title = box->windowTitle();
            icon = box->icon();
            box->reject();
        });
        // For 1001 the Warning icon is passed explicitly; the other numbers take the icon
        // GuiMessages::iconOf picks for them.
        const Icon wanted = c.number == 1001 ? Icon::Warning : GuiMessages::iconOf(c.number, c.buttons);
        real.message(nullptr, c.number, wanted, c.buttons);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(icon, c.icon);
    }
}

// Runs through the real engine, followed in the processing window.
class RunResultsTest : public RunTest {
protected:
    // Makes three documents: one with two occurrences of Smith, one with none, and one that is not
    // a document package at all.
    void fill() {
        changed = doc("a.docx", "Mr Smith met Smith.");
        plain = doc("b.docx", "Nobody here.");
        broken = mDocs.write("c.docx", "this is no package");
    }
    // Only valid after a run has opened the processing window; the pointer is not checked.
    frmProcessingDocuments& processing() { return *window->processingWindow(); }
    std::filesystem::path changed, plain, broken;
};

TEST_F(RunResultsTest, TheProgressTabSaysHowTheRunEnded) {
    fill();
    struct Case {
        const char* control;
        QString text;
        QString firstTab;
        QString total;
    };
    // Both runs see the same three documents. The search case runs first and changes nothing, so
    // the replace case still finds both occurrences.
    const Case cases[] = {
        {"cmdStartSearching", QStringLiteral("Occurrences found in 1 of 3 documents, 1 without occurrences, 1 failed."),
         QStringLiteral("Documents with occurrences"), QStringLiteral("Occurrences found: 2")},
        {"cmdStartReplacing", QStringLiteral("Finished: 1 of 3 documents changed, 1 without occurrences, 1 failed."),
         QStringLiteral("Changed documents"), QStringLiteral("Replacements made: 2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Yes answers the confirmation asked before each run.
        dialogs.answers = {Answer::Yes};
        runBy(c.control);
        EXPECT_EQ(label("lblDocChanged"), c.text);
        EXPECT_EQ(label("lblChangesMade"), c.total);
        EXPECT_EQ(child<QTabWidget>(processing(), "SSTab1")->tabText(1), c.firstTab);
        auto* bar = child<QProgressBar>(processing(), "pgbar1");
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_FALSE(child<QLabel>(processing(), "lblwarning")->isVisible()) << "the warning goes with the run";
        EXPECT_EQ(child<QPushButton>(processing(), "cmdOK")->text(), QStringLiteral("&Close"));
    }
}

// A second run in a window left open shows its own results only, from the
// Progress tab, and can be stopped again.
TEST_F(RunResultsTest, ASecondRunStartsFromCleanResults) {
    fill();
    dialogs.answers = {Answer::Yes};
    runBy("cmdStartSearching");
    ASSERT_EQ(roots(tree("trvErrors")), QStringList{qs(broken)});
    child<QTabWidget>(processing(), "SSTab1")->setCurrentIndex(3);
    // With the broken document gone, the second run sees two documents, so no failure from the
    // first run may survive.
    std::filesystem::remove(broken);
    dialogs.answers = {Answer::Yes};

    QSignalSpy ended(window.get(), &frmMain::runEnded);
    QTest::mouseClick(child<QPushButton>(*window, "cmdStartReplacing"), Qt::LeftButton);
    // Starting a run goes back to the Progress tab, whatever tab was left open.
    EXPECT_EQ(child<QTabWidget>(processing(), "SSTab1")->currentIndex(), 0);
    EXPECT_EQ(child<QPushButton>(processing(), "cmdOK")->text(), QStringLiteral("&Stop"));
    // The spy was made before the click, but a run that has already ended would not emit again,
    // and waiting would only time out; hence the check.
    if (window->isRunning()) {
        ASSERT_TRUE(ended.wait(60000));
    }

    EXPECT_EQ(roots(tree("trvChangedFiles")), QStringList{qs(changed)});
    EXPECT_EQ(roots(tree("trvNotChangedFiles")), QStringList{qs(plain)});
    EXPECT_TRUE(roots(tree("trvErrors")).isEmpty());
    EXPECT_EQ(processing().ChangedFileCount, 1);
    EXPECT_EQ(label("lblChangesMade"), QStringLiteral("Replacements made: 2"));
    EXPECT_EQ(label("lblDocChanged"),
              QStringLiteral("Finished: 1 of 2 documents changed, 1 without occurrences, 0 failed."));
    EXPECT_EQ(child<QTabWidget>(processing(), "SSTab1")->tabText(1), QStringLiteral("Changed documents"));
    // The replacement was really written into the document.
    EXPECT_EQ(visibleText(readPart(changed, "word/document.xml")), "Mr Jones met Jones.");
}

// From the engine to the window: a run's reason is shown in the window's
// language, and the size the user gave one run's window is where the next
// run's window opens.
TEST_F(RunResultsTest, TheNextRunsWindowKeepsItsSizeAndSpeaksTheLanguage) {
    EnglishAgain englishAgain;
    gLanguageFile = "German.lng";
    applyLanguage();
    fill();
    dialogs.answers = {Answer::Yes};
    runBy("cmdStartSearching");
    QTreeWidget& errors = tree("trvErrors");
    ASSERT_EQ(roots(errors), QStringList{qs(broken)});
    // The engine's reason for the damaged package reaches the tree in German.
    EXPECT_TRUE(errors.topLevelItem(0)->child(0)->text(0).startsWith(QStringLiteral("Das Dokument ist beschädigt")))
        << errors.topLevelItem(0)->child(0)->text(0).toStdString();

    const QSize given = processing().size() + QSize(120, 90);
    processing().resize(given);
    processing().close();
    QApplication::processEvents();
    // Closing the processing window destroys it. The next run makes a new one, which opens at the
    // size stored from this one.
    ASSERT_EQ(window->processingWindow(), nullptr) << "the closed window is gone";
    dialogs.answers = {Answer::Yes};
    runBy("cmdStartSearching");
    EXPECT_EQ(processing().size(), given);
}

// While a run goes, what it reads cannot change under it and no project
// replaces the one shown; Stop, Exit and the help stay usable.
TEST_F(RunResultsTest, ARunLocksTheProjectUntilItEnds) {
    // 300 documents with long text, processed one job at a time, keep the run going long enough to
    // check the locks.
    for (int i = 0; i < 300; ++i) doc("d" + std::to_string(1000 + i) + ".docx", "Smith " + std::string(200, 'x'));
    window->setRunJobs(1);
    const QStringList locked = {"mnuNew",          "mnuOpen",        "menuSave",
                                "menuSaveAs",      "mnuRecent",      "mnuStartProcessing",
                                "mnuImportList",   "mnuExportList",  "mnuChangeLanguage",
                                "tblTarnwickOpen", "tblTarnwickSave"};
    const QStringList usable = {"mnuExit", "mnuHelp1", "mnuHomePage", "tblTarnwickHelp"};
    // Returns the first action with this name that owns no menu. mnuRecent is the exception, since
    // its action is the menu itself.
    auto action = [&](const QString& name) {
        for (QAction* a : window->findChildren<QAction*>(name))
            if (!a->menu() || name == QLatin1String("mnuRecent")) return a;
        ADD_FAILURE() << "no action " << name.toStdString();
        return static_cast<QAction*>(nullptr);
    };
    auto* tabs = child<QTabWidget>(*window, "SSTab1");
    dialogs.answers = {Answer::Yes};
    QSignalSpy ended(window.get(), &frmMain::runEnded);
    QTest::mouseClick(child<QPushButton>(*window, "cmdStartReplacing"), Qt::LeftButton);
    ASSERT_TRUE(window->isRunning());

    // Every tab page is disabled while the tab bar stays usable.
    for (int tab = 0; tab < tabs->count(); ++tab) EXPECT_FALSE(tabs->widget(tab)->isEnabled()) << tab;
    EXPECT_TRUE(tabs->tabBar()->isEnabled()) << "the tabs can still be looked at";
    for (const QString& name : locked) EXPECT_FALSE(action(name)->isEnabled()) << name.toStdString();
    for (const QString& name : usable) EXPECT_TRUE(action(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(child<QPushButton>(processing(), "cmdOK")->isEnabled());
    EXPECT_TRUE(child<QLabel>(processing(), "lblwarning")->isVisible());
    // The keys of the locked commands do nothing either.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.fileTitles.empty());
    // Neither shortcut opened a file dialog or asked anything; the only message is the start
    // confirmation.
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1001});
    // The processing window stays above the main window: it is its transient.
    ASSERT_NE(processing().windowHandle(), nullptr);
    EXPECT_EQ(processing().windowHandle()->transientParent(), window->windowHandle());

    // Waits until at least five documents are done, then presses Stop.
    QTRY_VERIFY_WITH_TIMEOUT(processing().ChangedFileCount >= 5, 60000);
    QTest::mouseClick(child<QPushButton>(processing(), "cmdOK"), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(60000));

    for (int tab = 0; tab < tabs->count(); ++tab) EXPECT_TRUE(tabs->widget(tab)->isEnabled()) << tab;
    for (const QString& name : locked + usable) EXPECT_TRUE(action(name)->isEnabled()) << name.toStdString();
    const int done = processing().ChangedFileCount;
    // The sentence is built from the count reached: done of 300 processed, and 300 − done not
    // processed.
    EXPECT_EQ(label("lblDocChanged"),
              QStringLiteral("Stopped after %1 of 300 documents; %2 were not processed.").arg(done).arg(300 - done));
    EXPECT_FALSE(child<QLabel>(processing(), "lblwarning")->isVisible());
}

// The desktop's opener runs without holding the window up, and how it ended
// is what the user is told. A stand-in of the opener on PATH plays the
// desktop: it notes its arguments and ends as the case says.
class OpenerTest : public RunResultsTest {
protected:
    void SetUp() override {
        RunResultsTest::SetUp();
        std::filesystem::create_directories(mBin.path());
        // The script is named as the desktop opener, so finding it first on PATH makes the window
        // run it.
        const auto script = mBin / kDesktopOpener;
        // It writes its arguments one per line to args beside itself, prints STANDIN_SAYS to
        // standard error and exits with STANDIN_EXIT.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                                 "printf '%s' \"$STANDIN_SAYS\" >&2\n"
                                 "exit \"$STANDIN_EXIT\"\n";
        // owner_all gives the owner execute permission, so the script can be run directly.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        mPath = qgetenv("PATH");
        qputenv("PATH", QByteArray(mBin.path().c_str()) + ':' + mPath);
    }
    // Puts PATH back and clears both variables, so later tests run the real opener.
    void TearDown() override {
        qputenv("PATH", mPath);
        qunsetenv("STANDIN_EXIT");
        qunsetenv("STANDIN_SAYS");
    }
    // What the stand-in was given, once it has run.
    QString argumentsOnceRun() {
        const auto args = mBin / "args";
        // Waits up to ten seconds for the args file and reports "<not run>" if it never appears.
        if (!QTest::qWaitFor([&] { return std::filesystem::exists(args); }, 10000)) return QStringLiteral("<not run>");
        QTest::qWait(200);  // its end reaches the window
        return QString::fromStdString(readFile(args)).trimmed();
    }
    // Removes the last run's args, so the next wait sees only a new run.
    void forget() { std::filesystem::remove(mBin / "args"); }

    tarnwick::testing::TempFolder mBin;
    QByteArray mPath;
};

TEST_F(OpenerTest, OpeningADocumentSaysWhatTheDesktopAnswered) {
    fill();
    dialogs.answers = {Answer::Yes};
    runBy("cmdStartSearching");
    auto& changedTree = tree("trvChangedFiles");
    child<QTabWidget>(processing(), "SSTab1")->setCurrentIndex(1);
    QApplication::processEvents();
    QTreeWidgetItem* node = changedTree.topLevelItem(0);
    ASSERT_NE(node, nullptr);
    // A single click selects the node; the double click in each case then opens it.
    QTest::mouseClick(changedTree.viewport(), Qt::LeftButton, {}, changedTree.visualItemRect(node).center());
    struct Case {
        const char* name;
        const char* exit;
        const char* says;
        std::vector<QString> told;
    };
    // Exit code 0 says nothing. A bare 3 or a "no application" text maps to the
    // missing-association message, any other text is shown as given without its trailing newline,
    // and a silent failure becomes "Unknown error".
    const Case cases[] = {
        {"opened", "0", "", {}},
        {"no program for the type", "3", "", {QStringLiteral("No association for file extension")}},
        {"no program, in words",
         "4",
         "gio: file:///x.docx: No application is registered as handling this file",
         {QStringLiteral("No association for file extension")}},
        {"the opener failed", "4", "kaboom: the viewer crashed\n", {QStringLiteral("kaboom: the viewer crashed")}},
        {"silent failure", "1", "", {QStringLiteral("Unknown error")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        dialogs.plainTexts.clear();
        qputenv("STANDIN_EXIT", c.exit);
        qputenv("STANDIN_SAYS", c.says);
        QTest::mouseDClick(changedTree.viewport(), Qt::LeftButton, {}, changedTree.visualItemRect(node).center());
        EXPECT_EQ(argumentsOnceRun(), qs(changed));
        EXPECT_EQ(dialogs.plainTexts, c.told);
    }
    // "Open containing folder" hands over the folder, also from a line under the file.
    forget();
    dialogs.plainTexts.clear();
    qputenv("STANDIN_EXIT", "0");
    // With a line under the file selected, the folder handed over is still the document's parent
    // folder.
    changedTree.setCurrentItem(node->child(0));
    child<QAction>(processing(), "mnuOpenFolder")->trigger();
    EXPECT_EQ(argumentsOnceRun(), qs(changed.parent_path()));
    forget();
    child<QAction>(processing(), "mnuOpenDocument")->trigger();
    EXPECT_EQ(argumentsOnceRun(), qs(changed));
    EXPECT_TRUE(dialogs.plainTexts.empty());
}

TEST_F(OpenerTest, AnAddressGoesToTheOpenerAndItsFailureComesBack) {
    struct Case {
        const char* exit;
        bool opened;
        QString why;
    };
    const Case cases[] = {{"0", true, {}}, {"3", false, QStringLiteral("No association for file extension")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        forget();
        qputenv("STANDIN_EXIT", c.exit);
        std::optional<std::pair<bool, QString>> outcome;
        QObject context;
        openWithDesktop(QUrl(QStringLiteral("https://example.org/a b?x=1")), &context,
                        [&](bool opened, const QString& why) {
                            outcome = {opened, why};
                        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        // The space in the address is percent-encoded before it is handed to the opener.
        EXPECT_EQ(QString::fromStdString(readFile(mBin / "args")).trimmed(),
                  QStringLiteral("https://example.org/a%20b?x=1"));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->first, c.opened);
        EXPECT_EQ(outcome->second, c.why);
    }
    // No opener at all: its own failure, not silence.
    qputenv("PATH", QByteArrayLiteral("/nonexistent"));
    std::optional<QString> why;
    QObject context;
    openWithDesktop(QUrl(QStringLiteral("https://example.org/")), &context, [&](bool, const QString& w) { why = w; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return why.has_value(); }, 10000));
    EXPECT_TRUE(why && why->startsWith(QLatin1String(kDesktopOpener))) << why.value_or(QString()).toStdString();
}

// The web page goes to the desktop the same way; the opener's words about
// why it failed reach the user with the message.
TEST_F(WindowFixture, TheHomePagesOpenerFailureIsShownWithItsReason) {
    // The scripted dialogs report a failed open with this reason. The message adds the address to
    // it, and the reason is also written to the error log.
    dialogs.desktopOpens = false;
    dialogs.desktopSays = QStringLiteral("No association for file extension");
    auto window = openWindow();
    window->findChild<QAction*>(QStringLiteral("mnuHomePage"))->trigger();
    ASSERT_EQ(dialogs.openedUrls.size(), 1u);
    EXPECT_EQ(dialogs.plainTexts, std::vector<QString>{QStringLiteral(
                                      "No web browser could be started to show "
                                      "https://marrowfin.example.org/.\nNo association for file extension")});
    EXPECT_NE(readFile(errorLogPath()).find("No association for file extension"), std::string::npos);
}

// Save results writes the whole run; its JSON is the command line's report
// of the same run, and the spreadsheet forms hold the same lines.
class SaveResultsTest : public RunResultsTest {
protected:
    void SetUp() override {
        RunResultsTest::SetUp();
        // The "+Jones" row with an empty replacement tests a value that a spreadsheet would take
        // for a formula.
        add(*window, QStringLiteral("+Jones"), QString());
        inBody(*window);
        // The document holds two occurrences of Smith and one of +Jones, so the results have two
        // lines for it.
        changed = doc("a.docx", "Mr Smith met Smith and +Jones.");
        plain = doc("b.docx", "Nobody here.");
        broken = mDocs.write("c.docx", "this is no package");
        dialogs.answers = {Answer::Yes};
        runBy("cmdStartSearching");
    }
    void saveAs(const QString& name) {
        // The name is queued for the file dialog that the Save results button opens.
        dialogs.files.push_back(name);
        QTest::mouseClick(child<QPushButton>(processing(), "cmdSaveResults"), Qt::LeftButton);
    }
    std::filesystem::path mOut = mProgram / "out";
};

TEST_F(SaveResultsTest, TheJsonIsTheCommandLinesReport) {
    std::filesystem::create_directories(mOut);
    saveAs(qs(mOut / "results.json"));
    ASSERT_TRUE(std::filesystem::exists(mOut / "results.json"));
    // The same project is saved so the command line can repeat the same search-only run from it.
    ASSERT_TRUE(window->SaveProject(qs(mOut / "run.mfs")));
    QProcess cli;
    cli.start(QStringLiteral(TARNWICK_CLI_PATH),
              {QStringLiteral("--project"), qs(mOut / "run.mfs"), QStringLiteral("--search-only"),
               QStringLiteral("--json"), QStringLiteral("--no-progress")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    const std::string expected = cli.readAllStandardOutput().toStdString();
    // Makes sure the report includes the failed document before comparing the two byte for byte.
    ASSERT_NE(expected.find("\"failed\""), std::string::npos) << expected;
    EXPECT_EQ(readFile(mOut / "results.json"), expected);
}

TEST_F(SaveResultsTest, SpreadsheetFormsHoldEveryDocumentAndPlace) {
    std::filesystem::create_directories(mOut);
    const QString reason = tree("trvErrors").topLevelItem(0)->child(0)->text(0);
    struct Case {
        const char* name;
        workbook::Format format;
        const char16_t* jones;  // a text form keeps a spreadsheet from taking it for a formula
    };
    const Case cases[] = {{"results.csv", workbook::Format::Csv, u"'+Jones"},
                          {"results.XLSX", workbook::Format::Xlsx, u"+Jones"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveAs(qs(mOut / c.name));
        workbook::Sheet sheet;
        // openFirstSheet returning false is taken as success here.
        ASSERT_FALSE(workbook::openFirstSheet(mOut / c.name, c.format, sheet));
        std::vector<std::vector<std::u16string>> cells;
        // Rows and columns start at 1. Every used row is read across the seven columns, header
        // included.
        for (uint32_t row = 1; row <= sheet.usedRows(); ++row) {
            cells.emplace_back();
            for (uint32_t column = 1; column <= 7; ++column) cells.back().push_back(sheet.cellText(row, column));
        }
        const std::vector<std::vector<std::u16string>> expected = {
            {u"path", u"status", u"row", u"find", u"place", u"count", u"error"},
            {u16(qs(changed)), u"changed", u"1", u"Smith", u"BodyCount", u"2", u""},
            {u16(qs(changed)), u"changed", u"2", c.jones, u"BodyCount", u"1", u""},
            {u16(qs(plain)), u"unchanged", u"", u"", u"", u"", u""},
            {u16(qs(broken)), u"failed", u"", u"", u"", u"", u16(reason)},
        };
        EXPECT_EQ(cells, expected);
    }
    EXPECT_TRUE(dialogs.plainTexts.empty());
}

TEST_F(SaveResultsTest, ANameTheFormsDoNotKnowOrAFailedWriteIsToldAndChangesNothing) {
    std::filesystem::create_directories(mOut);
    std::ofstream(mOut / "kept.json") << "old";
    struct Case {
        const char* name;
        std::deque<Answer> answers;
        const char* written;  // the file that must exist afterwards, or nullptr
        const char* told;     // the start of the message shown, or nullptr
        bool asks = false;    // whether replacing is asked first
    };
    // A name without an extension is saved as .csv. A .txt name is refused with a message, an
    // existing file asks before replacing, and a missing folder makes the write fail with its own
    // message.
    const Case cases[] = {
        {"results", {}, "results.csv", nullptr},
        {"results.txt", {}, nullptr, "Results can be saved as .csv, .xlsx or .json only"},
        {"kept.json", {Answer::No}, nullptr, nullptr, true},
        {"missing/folder/results.json", {}, nullptr, "The results could not be saved as"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.plainTexts.clear();
        dialogs.shown.clear();
        dialogs.answers = c.answers;
        saveAs(qs(mOut / c.name));
        // Only the existing kept.json brings the replace question. No writes nothing and shows no
        // other message.
        EXPECT_EQ(dialogs.numbers(), c.asks ? std::vector<int>{1005} : std::vector<int>{});
        if (c.written) {
            EXPECT_TRUE(std::filesystem::exists(mOut / c.written));
        }
        if (c.told) {
            ASSERT_EQ(dialogs.plainTexts.size(), 1u);
            EXPECT_TRUE(dialogs.plainTexts[0].startsWith(QString::fromUtf8(c.told)))
                << dialogs.plainTexts[0].toStdString();
        } else {
            EXPECT_TRUE(dialogs.plainTexts.empty());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(mOut / "results.txt"));
    EXPECT_EQ(readFile(mOut / "kept.json"), "old") << "answering No to replacing keeps the file";
}

}  // namespace
}  // namespace tarnwick::gui::testing
