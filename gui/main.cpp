// The desktop program: a window that already runs takes the project named on
// the command line; otherwise the language choice, a check of what the engine
// needs, the file-type registration, then the main window with that project.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <cstring>

#include "app/Application.h"
#include "gui/AppLanguage.h"
#include "gui/GuiText.h"
#include "gui/UserDialogs.h"
#include "gui/desktop/FileAssociation.h"
#include "gui/desktop/SettingsStore.h"
#include "gui/desktop/SingleInstance.h"
#include "gui/desktop/StartupCheck.h"
#include "gui/mainwindow/frmMain.h"

int main(int argc, char** argv) {
    using namespace tarnwick;
    using namespace tarnwick::gui;
    // Answered before Qt starts, so it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tarnwick %s\n", TARNWICK_VERSION);
        return 0;
    }
    // A check of the installation is asked for from a terminal or a script,
    // often without a display: it needs no window system.
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0) {
        QCoreApplication application(argc, argv);
        QTextStream out(stdout);
        return reportInstallation(out) ? 0 : 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QFileInfo(QApplication::applicationFilePath()).completeBaseName());

    // The first argument names the project: the desktop passes a path with
    // blanks as one argument.
    const QString project = QApplication::arguments().value(1);
    // The running window's working folder is not this one's: it gets the
    // project's absolute path.
    InstanceServer instances;
    if (!independentWindowWanted() &&
        handOverOrListen(instanceSocketPath(), project.isEmpty() ? QString() : QFileInfo(project).absoluteFilePath(),
                         instances))
        return 0;

    SettingsStore settings;
    gLanguageFile = fsPath(settings.languageFile());
    applyLanguage();
    QtDialogs dialogs;
    if (const QStringList missing = missingPieces(); !missing.isEmpty())
        dialogs.plainText(nullptr, missingPiecesText(missing), Icon::Critical);
    RegisterFileType(projectFileType(QApplication::applicationName()), QApplication::applicationFilePath());

    frmMain window(dialogs, settings, project);
    window.showAsLeft();
    instances.deliverTo([&window](const QString& path) { window.openHandedOver(path); });
    return QApplication::exec();
}
