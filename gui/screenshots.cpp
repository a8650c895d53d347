// Renders the windows into PNG files for the README and for review:
//   tarnwick-screenshots <folder> [language file, default English.lng]
// The windows show a small example project; nothing of the user's settings
// is read or written (a throw-away settings file and program folder).
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <filesystem>

#include "app/Application.h"
#include "base/Paths.h"
#include "gui/GuiText.h"
#include "gui/UserDialogs.h"
#include "gui/desktop/SettingsStore.h"
#include "gui/frmChangeLanguage.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"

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

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir scratch;
    // Nothing of the user's data folder is read.
    qputenv("XDG_DATA_HOME", scratch.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Marrowfin for Word"));
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(out.path());

    // The shipped language files, beside this program in the build tree.
    const auto shipped = programFolder();
    const auto folder = fsPath(scratch.path());
    std::filesystem::copy(shipped / "languages", folder / "Languages", std::filesystem::copy_options::recursive);
    setProgramFolder(folder);
    gLanguageFile = argc > 2 ? argv[2] : "English.lng";

    SettingsStore settings(scratch.filePath(QStringLiteral("settings.ini")));
    QtDialogs dialogs;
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
    // Nothing of the example is kept.
    window.setIsModified(false);
    return ok ? 0 : 1;
}
