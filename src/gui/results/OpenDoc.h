#pragma once
// Opening a listed document, or the folder that holds it, with the program
// the desktop associates with it. The document is handed over as a path
// only: never run, and no text from it is ever used as a command.
#include <QString>
#include <functional>

class QObject;

namespace tarnwick::gui {

// Hands the file (or, with folder, the folder it lies in) to the desktop.
// failed runs only when that did not work, with the failure's text ("File
// not found", "Path not found", "No association for file extension", the
// opener's own words, "Unknown error"): at once when the file is not there,
// else once the desktop's opener has ended, unless context is gone by then.
void OpenDoc(const QString& path, bool folder, QObject* context, std::function<void(const QString&)> failed);

}  // namespace tarnwick::gui
