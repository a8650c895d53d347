#include "gui/results/OpenDoc.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "gui/Trap.h"

namespace tarnwick::gui {

QString OpenDoc(const QString& path) {
    QString failure;
    const bool trapped = trap("OpenDoc", "modShell", [&](RoutineLog& log) {
        log.step(10);
        const QFileInfo file(path);
        if (!file.exists()) {
            failure = file.absoluteDir().exists() ? QStringLiteral("File not found") : QStringLiteral("Path not found");
            return;
        }
        log.step(20);
        // The desktop's opener reports only success or failure; a file that
        // exists and still cannot be handed on has no program for its type.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
            failure =
                file.isFile() ? QStringLiteral("No association for file extension") : QStringLiteral("Unknown error");
    });
    if (!trapped && failure.isEmpty()) failure = QStringLiteral("Unknown error");
    return failure;
}

}  // namespace tarnwick::gui
