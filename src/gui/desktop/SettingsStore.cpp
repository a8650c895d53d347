/*
 * A thin layer over QSettings in INI format, keyed as "section/key". Each setter syncs at once, so
 * a value is on disk before the call returns. The readers for the language file and the home page
 * fall back to fixed defaults when nothing is stored.
 */
#include "gui/desktop/SettingsStore.h"

#include <QCoreApplication>

namespace tarnwick::gui {
namespace {

constexpr const char* kDefaultHomePage = "https://marrowfin.example.org/";

}  // namespace

// The application name serves as both organisation and application name, giving one INI file per
// program in the user's configuration folder.
SettingsStore::SettingsStore()
    : mSettings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QCoreApplication::applicationName(), QCoreApplication::applicationName())) {
}

SettingsStore::SettingsStore(const QString& iniFile)
    : mSettings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

QString SettingsStore::value(const QString& section, const QString& key) const {
    // A missing key gives an empty string, which callers treat as "not stored".
    return mSettings->value(section + QLatin1Char('/') + key).toString();
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value) {
    mSettings->setValue(section + QLatin1Char('/') + key, value);
    mSettings->sync();
}

void SettingsStore::removeSection(const QString& section) {
    // Removing the group name removes every key beneath it.
    mSettings->remove(section);
    mSettings->sync();
}

QString SettingsStore::languageFile() const {
    const QString stored = value(QStringLiteral("INIFILE"), QStringLiteral("PATH"));
    return stored.isEmpty() ? QStringLiteral("English.lng") : stored;
}

void SettingsStore::setLanguageFile(const QString& fileName) {
    setValue(QStringLiteral("INIFILE"), QStringLiteral("PATH"), fileName);
}

QString SettingsStore::homePage() const {
    // Trimmed, so a value of spaces only counts as none and the default is used.
    const QString stored = value(QStringLiteral("Options"), QStringLiteral("HomePage")).trimmed();
    return stored.isEmpty() ? QLatin1String(kDefaultHomePage) : stored;
}

void SettingsStore::setHomePage(const QString& address) {
    setValue(QStringLiteral("Options"), QStringLiteral("HomePage"), address);
}

QByteArray SettingsStore::windowGeometry() const {
    // Read directly as bytes rather than through value(), which would turn the saved geometry into
    // a string.
    return mSettings->value(QStringLiteral("Window/Geometry")).toByteArray();
}

void SettingsStore::setWindowGeometry(const QByteArray& geometry) {
    mSettings->setValue(QStringLiteral("Window/Geometry"), geometry);
    mSettings->sync();
}

QByteArray SettingsStore::processingWindowGeometry() const {
    return mSettings->value(QStringLiteral("ProcessingWindow/Geometry")).toByteArray();
}

void SettingsStore::setProcessingWindowGeometry(const QByteArray& geometry) {
    mSettings->setValue(QStringLiteral("ProcessingWindow/Geometry"), geometry);
    mSettings->sync();
}

}  // namespace tarnwick::gui
