#pragma once
// The user's choice of default applications ($XDG_CONFIG_HOME/mimeapps.list).
#include <QString>

namespace tarnwick::gui {

// The list's text with desktopId as the default application of mimeType in
// [Default Applications] where the list names none; every other line,
// section and comment stays as it was. The text comes back unchanged when
// the list already names a default for the type, ours or another program's.
QString withDefaultApplication(const QString& mimeappsList, const QString& mimeType, const QString& desktopId);

}  // namespace tarnwick::gui
