#pragma once
// The per-user settings store: QSettings under the application's name (the
// executable's base name), with the sections and keys the program has always
// used ("INIFILE"/"PATH", "MRUFiles"/"0", "1", ...). Tests give it a file of
// their own.
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <memory>

namespace tarnwick::gui {

class SettingsStore {
public:
    // The user's store of this program.
    SettingsStore();
    // A store in the given INI file.
    explicit SettingsStore(const QString& iniFile);

    QString value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Removes every value of the section.
    void removeSection(const QString& section);
    // The language file chosen by the user; "English.lng" when none is stored.
    QString languageFile() const;
    void setLanguageFile(const QString& fileName);
    // The address "Visit Our Website" opens ("Options"/"HomePage"); the
    // product's page when none is stored. Not checked here: the command
    // refuses what is not a web address.
    QString homePage() const;
    void setHomePage(const QString& address);
    // The main window's size, place and maximised state as the window saved
    // them ("Window"/"Geometry"); empty when none is stored.
    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray& geometry);
    // The processing window's, kept the same way ("ProcessingWindow"/"Geometry").
    QByteArray processingWindowGeometry() const;
    void setProcessingWindowGeometry(const QByteArray& geometry);

private:
    std::unique_ptr<QSettings> mSettings;
};

}  // namespace tarnwick::gui
