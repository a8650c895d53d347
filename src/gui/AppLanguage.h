#pragma once
// The chosen language beyond the windows' own texts: the product name that
// titles the windows and message boxes, and Qt's own texts (standard
// buttons, the text boxes' context menu, the file dialog) from Qt's
// translations for the language's locale.
#include <QFileDialog>
#include <QLocale>
#include <QString>

namespace tarnwick::gui {

// The locale of the current language file: its key "Locale" in section
// "Language" when it names one, otherwise the one its file name stands for
// ("German.lng": "de"); empty when neither says.
QString languageLocale();

// The product name in the current language ("frmMain.caption").
QString productName();

// Applies the current language file to what Qt shows by itself, then has
// every open window take its texts anew (each does so on
// QEvent::LanguageChange). Without Qt's translations for the locale (the
// package is not installed) Qt's own texts stay English, quietly.
void applyLanguage();

// Whether the file dialogs are Qt's own rather than the desktop's. A
// dialog the desktop draws speaks the system's language, whatever language
// the user chose here; Qt's own speaks ours (through Qt's translations). So
// ours is used where the two languages differ, and the desktop's (with its
// bookmarks, previews and habits) where they agree or nothing says which
// language ours is. In a sandbox only the desktop's portal dialog can reach
// the user's files, so it stays.
bool ownFileDialogs(const QString& chosenLocale, const QLocale& system, bool sandboxed);
// The options every file dialog is opened with, for the current language.
QFileDialog::Options fileDialogOptions();

// Where Qt's translations are looked for; the tests point it elsewhere.
void setQtTranslationsFolder(const QString& folder);

}  // namespace tarnwick::gui
