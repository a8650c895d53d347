/*
 * Walks every child widget of a window and gives each named one its accessible name and
 * description from one language file section.
 */
#include "gui/AccessibleTexts.h"

#include <QTabBar>

#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {

void applyAccessibleTexts(QWidget& window, std::u16string_view section) {
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // findChildren also returns the widgets of windows this one owns; their window() is
        // another widget, so they are skipped.
        if (control->window() != &window) continue;
        QString name = control->objectName();
        if (qobject_cast<QTabBar*>(control) && control->parentWidget()) name = control->parentWidget()->objectName();
        // Names beginning "qt_" belong to Qt's own inner widgets; an unnamed control has no key to
        // look up.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        control->setAccessibleName(qs(ReadLngValue(section, u16(name + QStringLiteral(".AccessibleName")))));
        // Lists and tables do not offer their tooltip as their description by themselves.
        const QString description = qs(ReadLngValue(section, u16(name + QStringLiteral(".AccessibleDescription"))));
        control->setAccessibleDescription(description.isEmpty() ? control->toolTip() : description);
    }
}

}  // namespace tarnwick::gui
