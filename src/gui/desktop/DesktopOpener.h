#pragma once
// Hands a file, a folder or a web address to the desktop's opener (the
// program xdg-open, looked up on PATH) and reports how that ended, without
// waiting for it: the window stays usable while the desktop starts a program.
// The target is one argument of the opener, never a command: a local file
// goes as its absolute path, anything else as its encoded address.
//
//   openWithDesktop(QUrl::fromLocalFile(path), this, [](bool opened, const QString& why) { ... });
//
// done runs on the calling thread once the opener has ended, unless context
// is gone by then. why, when not opened: "File not found", "No association
// for file extension" (the desktop has no program for it), else the
// opener's own words, or "Unknown error".
#include <QString>
#include <functional>

class QObject;
class QUrl;

namespace tarnwick::gui {

using OpenerDone = std::function<void(bool opened, const QString& why)>;

void openWithDesktop(const QUrl& target, QObject* context, OpenerDone done);

// A failure's text in the window's language ("msgFileNotFound",
// "msgPathNotFound", "msgNoAssociation", "msgUnknownError"). An empty text
// would read as success: a language file without it shows the key.
QString openerFailureText(const char16_t* key);

// The opener's program (tests put a stand-in of that name first on PATH).
inline constexpr const char* kDesktopOpener = "xdg-open";

}  // namespace tarnwick::gui
