#pragma once
// Opening a listed document with the program the desktop associates with its
// type. The document is handed over as a file URL only: never run, and no
// text from it is ever used as a command.
#include <QString>

namespace tarnwick::gui {

// Empty on success, else the failure's text from the language file (in
// English "File not found", "Path not found", "No association for file
// extension", "Unknown error").
QString OpenDoc(const QString& path);

}  // namespace tarnwick::gui
