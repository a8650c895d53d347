// Renders the windows into PNG files for the README and for review (the
// processing window during and after a run over a scratch folder, a preview's
// tree of replacements, its Progress tab after a run that finished, one with a
// failed document and one that was stopped, and the manual's window at its
// table of contents):
//   tarnwick-screenshots <folder> [language file, default English.lng]
// The windows show a small example project; nothing of the user's settings
// is read or written (a throw-away settings file and program folder).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/Application.h"
#include "base/Paths.h"
#include "gui/AppLanguage.h"
#include "gui/GuiText.h"
#include "gui/UserDialogs.h"
#include "gui/desktop/SettingsStore.h"
#include "gui/frmChangeLanguage.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"
#include "gui/results/PreviewModel.h"
#include "gui/results/PreviewPanel.h"
#include "gui/results/frmProcessingDocuments.h"

namespace {

using namespace tarnwick;
using namespace tarnwick::gui;

void addRow(frmMain& window, const char* find, const char* replace, int lookIn, bool matchCase) {
    ReplacementTab& tab = window.replacementTab();
    tab.cmdAdd_Click();
    const int row = tab.model().rowCount() - 1;
    tab.grid().setFocus();  // ends the editor that Add opened
    // The side controls edit the new, current row.
    auto* places = tab.findChild<QListWidget*>(QStringLiteral("cboLookIn"));
    for (int i = 0; i < places->count(); ++i) places->item(i)->setCheckState(i <= lookIn ? Qt::Checked : Qt::Unchecked);
    auto* box = tab.findChild<QCheckBox*>(QStringLiteral("chkMatchCase"));
    if (box->isChecked() != matchCase) box->click();
    tab.model().setData(tab.model().index(row, 1), QString::fromUtf8(find), Qt::EditRole);
    tab.model().setData(tab.model().index(row, 2), QString::fromUtf8(replace), Qt::EditRole);
}

bool save(QWidget& widget, const QDir& folder, const char* name) {
    return widget.grab().save(folder.filePath(QLatin1String(name)));
}

// The real message boxes, except that the run's confirmation is answered Yes.
class ConfirmingDialogs : public QtDialogs {
public:
    Answer message(QWidget* parent, int number, Icon icon, Buttons buttons,
                   const std::vector<std::u16string>& args = {}) override {
        if (number == 1001) return Answer::Yes;
        return QtDialogs::message(parent, number, icon, buttons, args);
    }
};

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A folder of plain-text documents: some with occurrences, some without, and
// one listed name that no longer leads to a file, so all three trees fill.
void writeExampleDocuments(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= 60; ++i) {
        const std::string name = "letter-" + std::to_string(100 + i) + ".txt";
        writeText(folder / name, i % 3 == 0 ? "Dear Ann, thank you.\n"
                                            : "Acme Ltd wrote in 2024 about the colour of the colour chart.\n");
    }
    // Not text at all: the run reports it as failed and leaves it as it is.
    writeText(folder / "invoice-2024.txt", std::string("PK\x03\x04", 4) + std::string(64, '\0'));
}

// The next run over the example documents, one at a time.
void runOver(frmMain& window, const std::filesystem::path& documents) {
    window.findChild<QLineEdit*>(QStringLiteral("txtStartFolder"))->setText(qs(documents));
    auto* types = window.findChild<QComboBox*>(QStringLiteral("cboFileTypes"));
    types->setCurrentIndex(types->findText(QStringLiteral("*.txt;*.ans;*.asc")));
    window.setRunJobs(1);
}

// Previews the list over the folder (which changes nothing) and saves the
// preview's tree with a document and a line unticked.
bool savePreview(frmMain& window, const std::filesystem::path& documents, const QDir& out) {
    runOver(window, documents);
    QEventLoop ended;
    QObject::connect(&window, &frmMain::runEnded, &ended, &QEventLoop::quit);
    window.cmdStartPreview_Click();
    if (!window.isRunning()) return false;
    ended.exec();
    frmProcessingDocuments* processing = window.processingWindow();
    PreviewPanel* panel = window.previewPanel();
    if (!processing || !panel || panel->model().rowCount() < 3) return false;
    processing->resize(std::max(760, processing->width()), 520);
    PreviewModel& model = panel->model();
    model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    model.setData(model.index(1, 0, model.index(0, 0)), Qt::Unchecked, Qt::CheckStateRole);
    QApplication::processEvents();
    const bool ok = save(*processing, out, "processing-preview.png");
    processing->close();
    return ok;
}

// Runs the list over the folder and saves the processing window once when
// the run is half done and once when it has ended.
bool saveRun(frmMain& window, const std::filesystem::path& documents, const QDir& out) {
    runOver(window, documents);
    bool ok = true;
    bool during = false;
    QEventLoop ended;
    QObject::connect(&window, &frmMain::runEnded, &ended, &QEventLoop::quit);
    window.cmdStartReplacing_Click();
    frmProcessingDocuments* processing = window.processingWindow();
    if (!processing || !window.isRunning()) return false;
    processing->resize(processing->width(), 520);
    auto* bar = processing->findChild<QProgressBar*>(QStringLiteral("pgbar1"));
    // Only for this run: it reads this function's locals.
    const auto halfway = QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (during || value < bar->maximum() / 2) return;
        during = true;
        ok = save(*processing, out, "processing-during-run.png") && ok;
    });
    ended.exec();
    QObject::disconnect(halfway);
    QApplication::processEvents();
    ok = save(*processing, out, "processing-after-run.png") && during && ok;
    // The trees of the ended run: its changed documents (expanded to their
    // place lines) and its failed ones.
    auto* tabs = processing->findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    ok = save(*processing, out, "processing-changed.png") && ok;
    tabs->setCurrentIndex(3);
    QApplication::processEvents();
    return save(*processing, out, "processing-errors.png") && ok;
}

// The Progress tab at the end of a run over the folder: one that finished
// (every document done), and one stopped once stopAfter documents were done.
bool saveEnd(frmMain& window, const std::filesystem::path& documents, const QDir& out, const char* name,
             int stopAfter = 0) {
    window.findChild<QLineEdit*>(QStringLiteral("txtStartFolder"))->setText(qs(documents));
    QEventLoop ended;
    QObject::connect(&window, &frmMain::runEnded, &ended, &QEventLoop::quit);
    window.cmdStartReplacing_Click();
    frmProcessingDocuments* processing = window.processingWindow();
    if (!processing || !window.isRunning()) return false;
    QMetaObject::Connection stop;
    if (stopAfter > 0) {
        auto* bar = processing->findChild<QProgressBar*>(QStringLiteral("pgbar1"));
        stop = QObject::connect(bar, &QProgressBar::valueChanged, processing, [processing, stopAfter](int value) {
            if (value == stopAfter) processing->cmdOK_Click();
        });
    }
    ended.exec();
    QObject::disconnect(stop);
    QApplication::processEvents();
    return save(*processing, out, name);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir scratch;
    // Nothing of the user's data folder is read.
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication application(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(out.path());

    // The shipped language files and manual, beside this program in the build tree.
    const auto shipped = programFolder();
    const auto folder = fsPath(scratch.path());
    std::filesystem::copy(shipped / "languages", folder / "Languages", std::filesystem::copy_options::recursive);
    std::filesystem::copy(shipped / "help", folder / "help", std::filesystem::copy_options::recursive);
    setProgramFolder(folder);
    gLanguageFile = argc > 2 ? argv[2] : "English.lng";
    applyLanguage();
    writeExampleDocuments(folder / "letters");

    SettingsStore settings(scratch.filePath(QStringLiteral("settings.ini")));
    ConfirmingDialogs dialogs;
    frmMain window(dialogs, settings);
    window.resize(1024, 640);
    window.show();
    addRow(window, "Acme Ltd", "Acme Limited", 2, true);
    addRow(window, "colour", "color", 0, false);
    addRow(window, "2024", "2025", 8, false);
    window.replacementTab().grid().selectRow(1);
    window.findChild<QLineEdit*>(QStringLiteral("txtStartFolder"))->setText(QStringLiteral("/home/ann/letters/"));

    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    const char* names[] = {"main-replacement.png", "main-files.png", "main-options.png"};
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        ok = save(window, out, names[i]) && ok;
    }
    frmChangeLanguage language(settings, &window);
    language.show();
    QApplication::processEvents();
    ok = save(language, out, "language-dialog.png") && ok;
    language.close();
    window.findChild<QAction*>(QStringLiteral("mnuHelp1"))->trigger();
    frmHelp* help = window.helpWindow();
    ok = help && save(*help, out, "help-window.png") && ok;
    if (help) help->close();
    ok = savePreview(window, folder / "letters", out) && ok;
    ok = saveRun(window, folder / "letters", out) && ok;
    // How a run ended, as the Progress tab says it: finished with a failed
    // document (the run above), finished, and stopped by the user.
    window.processingWindow()->findChild<QTabWidget*>()->setCurrentIndex(0);
    QApplication::processEvents();
    ok = save(*window.processingWindow(), out, "processing-failed.png") && ok;
    for (const char* name : {"notes", "archive"}) writeExampleDocuments(folder / name);
    std::filesystem::remove(folder / "notes" / "invoice-2024.txt");
    for (int i = 0; i < 400; ++i)
        writeText(folder / "archive" / ("memo-" + std::to_string(1000 + i) + ".txt"), "Acme Ltd, 2024.\n");
    ok = saveEnd(window, folder / "notes", out, "processing-finished.png") && ok;
    ok = saveEnd(window, folder / "archive", out, "processing-stopped.png", 120) && ok;
    // Nothing of the example is kept.
    window.setIsModified(false);
    return ok ? 0 : 1;
}
