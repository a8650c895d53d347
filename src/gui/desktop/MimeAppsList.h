#pragma once
// The user's choice of default applications ($XDG_CONFIG_HOME/mimeapps.list).
#include <QString>

namespace tarnwick::gui {

// The list's text with desktopId as the default application of mimeType in
// [Default Applications]; every other line, section and comment stays as it
// was. The text comes back unchanged when it already says so.
QString withDefaultApplication(const QString& mimeappsList, const QString& mimeType, const QString& desktopId);

}  // namespace tarnwick::gui
