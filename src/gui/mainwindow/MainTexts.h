#pragma once
// Texts of the main window read where they are used, not when the language
// is applied: the titles of its file dialogs and the names of the file types
// in their filters.
#include <QString>

namespace tarnwick::gui {

// The text under key in the main window's section of the language file.
QString mainText(const char16_t* key);

// One entry of a file dialog's filter: the language's name of the file type
// (under nameKey) and its patterns, as in "Text Files (*.txt)". The patterns
// stay out of the language file, so no translation can change what is offered.
QString fileFilter(const char16_t* nameKey, const char* patterns);

}  // namespace tarnwick::gui
