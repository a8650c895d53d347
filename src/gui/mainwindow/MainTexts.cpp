/*
 * Reads main-window texts from the frmMain section of the language file and builds file-dialog
 * filter entries from them.
 */
#include "gui/mainwindow/MainTexts.h"

#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {

QString mainText(const char16_t* key) {
    return qs(ReadLngValue(u"frmMain", key));
}

QString fileFilter(const char16_t* nameKey, const char* patterns) {
    return mainText(nameKey) + QStringLiteral(" (") + QLatin1String(patterns) + QLatin1Char(')');
}

}  // namespace tarnwick::gui
