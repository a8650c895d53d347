#pragma once
// The chosen language beyond the windows' own texts: the product name that
// titles the windows and message boxes, and Qt's own texts (standard
// buttons, the text boxes' context menu, the file dialog) from Qt's
// translations for the language's locale.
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

// Where Qt's translations are looked for; the tests point it elsewhere.
void setQtTranslationsFolder(const QString& folder);

}  // namespace tarnwick::gui
