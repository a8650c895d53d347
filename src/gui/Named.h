#pragma once
// Controls carry the names the tests and the language files know them by.
#include <QLatin1String>

namespace tarnwick::gui {

// Gives a new control its object name and hands it back, so a layout can
// take it in the same expression.
template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace tarnwick::gui
