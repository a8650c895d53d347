#include "gui/results/OpenDoc.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {
namespace {

// An empty text would read as success: a language file without the text
// shows the key rather than nothing.
QString failureText(const char16_t* key) {
    const QString text = qs(ReadLngValue(u"frmProcessingDocuments", key));
    return text.isEmpty() ? QString::fromUtf16(key) : text;
}

}  // namespace

QString OpenDoc(const QString& path) {
    QString failure;
    const bool trapped = trap("OpenDoc", "modShell", [&](RoutineLog& log) {
        log.step(10);
        const QFileInfo file(path);
        if (!file.exists()) {
            failure = failureText(file.absoluteDir().exists() ? u"msgFileNotFound" : u"msgPathNotFound");
            return;
        }
        log.step(20);
        // The desktop's opener reports only success or failure; a file that
        // exists and still cannot be handed on has no program for its type.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
            failure = failureText(file.isFile() ? u"msgNoAssociation" : u"msgUnknownError");
    });
    if (!trapped && failure.isEmpty()) failure = failureText(u"msgUnknownError");
    return failure;
}

}  // namespace tarnwick::gui
