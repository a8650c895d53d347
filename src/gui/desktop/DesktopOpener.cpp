#include "gui/desktop/DesktopOpener.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <memory>

#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {
namespace {

// What the opener's exit status says (its manual: 2 a file does not exist,
// 3 no tool for the desktop, 4 the action failed). Some desktops answer a
// type without a program with 4 and say so only in words.
QString failureOf(int exitCode, const QString& errors) {
    static const QRegularExpression noProgram(
        QStringLiteral("no (application|method|handler|program)|not registered|no default"),
        QRegularExpression::CaseInsensitiveOption);
    if (exitCode == 2) return openerFailureText(u"msgFileNotFound");
    if (exitCode == 3 || errors.contains(noProgram)) return openerFailureText(u"msgNoAssociation");
    const QString said = errors.trimmed();
    return said.isEmpty() ? openerFailureText(u"msgUnknownError") : said;
}

}  // namespace

QString openerFailureText(const char16_t* key) {
    const QString text = qs(ReadLngValue(u"frmProcessingDocuments", key));
    return text.isEmpty() ? QString::fromUtf16(key) : text;
}

void openWithDesktop(const QUrl& target, QObject* context, OpenerDone done) {
    // Not a child of the context: a window closed meanwhile must not end the
    // opener, and with it perhaps the program it is starting.
    auto* opener = new QProcess;
    opener->setProgram(QString::fromLatin1(kDesktopOpener));
    // An absolute path begins with "/" and an address with its scheme, so
    // the opener never takes the target for an option.
    opener->setArguments({target.isLocalFile() ? QFileInfo(target.toLocalFile()).absoluteFilePath()
                                               : QString::fromUtf8(target.toEncoded())});
    opener->setProcessChannelMode(QProcess::SeparateChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());

    QPointer<QObject> guard(context);
    auto report = std::make_shared<OpenerDone>(std::move(done));
    auto finish = [guard, report](bool opened, const QString& why) {
        if (!*report) return;
        const OpenerDone call = std::move(*report);
        *report = nullptr;
        if (guard && call) call(opened, why);
    };
    QObject::connect(opener, &QProcess::finished, opener, [opener, finish](int exitCode, QProcess::ExitStatus status) {
        const QString errors = QString::fromLocal8Bit(opener->readAllStandardError());
        if (status == QProcess::NormalExit && exitCode == 0)
            finish(true, {});
        else
            finish(false, status == QProcess::NormalExit ? failureOf(exitCode, errors) : opener->errorString());
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, finish](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        finish(false, QStringLiteral("%1: %2").arg(QString::fromLatin1(kDesktopOpener), opener->errorString()));
        opener->deleteLater();
    });
    opener->start();
}

}  // namespace tarnwick::gui
