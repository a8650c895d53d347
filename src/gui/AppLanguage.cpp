#include "gui/AppLanguage.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include "app/Application.h"
#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {
namespace {

// Language files named as the language dialog has always listed them; a
// file of another name says its locale itself.
struct KnownLanguage {
    const char* file;
    const char* locale;
};
constexpr KnownLanguage kKnownLanguages[] = {
    {"English.lng", "en"}, {"German.lng", "de"},  {"French.lng", "fr"},          {"Polish.lng", "pl"},
    {"Russian.lng", "ru"}, {"Spanish.lng", "es"}, {"Chinese(Big5).lng", "zh_TW"}};

QString& translationsFolder() {
    static QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return folder;
}

QPointer<QTranslator>& installedTranslator() {
    static QPointer<QTranslator> translator;
    return translator;
}

void installQtTranslations(const QString& locale) {
    if (QTranslator* old = installedTranslator()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    // Qt's texts are English to begin with.
    if (locale.isEmpty() || locale.startsWith(QLatin1String("en"))) return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), translationsFolder())) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installedTranslator() = translator;
}

}  // namespace

QString languageLocale() {
    const QString named = qs(ReadLngValue(u"Language", u"Locale")).trimmed();
    if (!named.isEmpty()) return named;
    const std::string file = gLanguageFile.filename().string();
    for (const KnownLanguage& known : kKnownLanguages)
        if (file == known.file) return QLatin1String(known.locale);
    return {};
}

bool ownFileDialogs(const QString& chosenLocale, const QLocale& system, bool sandboxed) {
    if (sandboxed || chosenLocale.isEmpty()) return false;
    return QLocale(chosenLocale).language() != system.language();
}

QFileDialog::Options fileDialogOptions() {
    const bool sandboxed = qEnvironmentVariableIsSet("FLATPAK_ID") || qEnvironmentVariableIsSet("SNAP");
    return ownFileDialogs(languageLocale(), QLocale::system(), sandboxed) ? QFileDialog::DontUseNativeDialog
                                                                          : QFileDialog::Options();
}

QString productName() {
    return qs(ReadLngValue(u"frmMain", u"frmMain.caption"));
}

void applyLanguage() {
    // Qt adds the display name to a window title that does not end with it;
    // in the language's own spelling it is there already and is not doubled.
    QGuiApplication::setApplicationDisplayName(productName());
    installQtTranslations(languageLocale());
    // Windows of their own (the processing and help windows, an open
    // dialog) are children of a top-level window and hear it from there.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->parentWidget()) {
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(window, &change);
        }
}

void setQtTranslationsFolder(const QString& folder) {
    translationsFolder() = folder;
}

}  // namespace tarnwick::gui
