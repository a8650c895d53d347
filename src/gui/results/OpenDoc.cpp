/*
 * Checks that the path's folder, and unless folder is set the file, exist, then hands the desktop
 * opener a file URL of one or the other. A failed check, a trapped error or the opener's later
 * refusal each reach failed as one text.
 */
#include "gui/results/OpenDoc.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "gui/Trap.h"
#include "gui/desktop/DesktopOpener.h"

namespace tarnwick::gui {

void OpenDoc(const QString& path, bool folder, QObject* context, std::function<void(const QString&)> failed) {
    QString failure;
    const bool trapped = trap("OpenDoc", "modShell", [&](RoutineLog& log) {
        log.step(10);
        const QFileInfo file(path);
        const QDir parent = file.absoluteDir();
        if (!parent.exists()) {
            failure = openerFailureText(u"msgPathNotFound");
            return;
        }
        if (!folder && !file.exists()) {
            failure = openerFailureText(u"msgFileNotFound");
            return;
        }
        log.step(20);
        openWithDesktop(QUrl::fromLocalFile(folder ? parent.absolutePath() : file.absoluteFilePath()), context,
                        [failed](bool opened, const QString& why) {
                            if (!opened) failed(why);
                        });
    });
    // If trap returns false and no check set a text, failed still gets one.
    if (!trapped && failure.isEmpty()) failure = openerFailureText(u"msgUnknownError");
    if (!failure.isEmpty()) failed(failure);
}

}  // namespace tarnwick::gui
