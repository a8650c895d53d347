// The desktop program: the language choice, a check of what the engine needs,
// then the main window with the project named on the command line.
#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include "app/Application.h"
#include "gui/GuiText.h"
#include "gui/UserDialogs.h"
#include "gui/desktop/SettingsStore.h"
#include "gui/desktop/StartupCheck.h"
#include "gui/mainwindow/frmMain.h"

int main(int argc, char** argv) {
    using namespace tarnwick;
    using namespace tarnwick::gui;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QFileInfo(QApplication::applicationFilePath()).completeBaseName());
    QApplication::setApplicationDisplayName(QStringLiteral("Marrowfin for Word"));

    SettingsStore settings;
    gLanguageFile = fsPath(settings.languageFile());
    QtDialogs dialogs;
    if (const QStringList missing = missingPieces(); !missing.isEmpty())
        dialogs.plainText(nullptr, missingPiecesText(missing), Icon::Critical);

    // The whole command line names the project (a path may hold blanks).
    const QString project = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    frmMain window(dialogs, settings, project);
    window.showMaximized();
    return QApplication::exec();
}
