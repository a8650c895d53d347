#pragma once
// What a screen reader says of a control that shows no caption of its own
// (a "..." button, a text box named by an option above it, a list, a tree):
// its name and description from the language file.
#include <QWidget>
#include <string_view>

namespace tarnwick::gui {

// Every control of window (not of the windows it owns) takes the texts under
// "<name>.AccessibleName" and "<name>.AccessibleDescription" of section, by
// its object name; a tab bar by the name of its tab control. An absent name
// leaves Qt's own choice (the caption, the label that names the control); an
// absent description is the control's tooltip, so set the tooltips first.
void applyAccessibleTexts(QWidget& window, std::u16string_view section);

}  // namespace tarnwick::gui
