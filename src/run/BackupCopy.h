#pragma once
// The backup copy made before a document is opened.
#include <string>

namespace tarnwick {

// "report.doc" -> "report.bak": a name that ends in a dot and three
// characters has them replaced. Any other name gets ".bak" appended
// ("report.docx" -> "report.docx.bak"), so "report.docx" and "report.docm"
// never share one backup and the second copy cannot destroy the first.
std::u16string backupPathOf(const std::u16string& vFilePath);

// Copies the file to its backup path, replacing an older backup whole: the
// copy is written beside it under a temporary name, flushed to disk and
// renamed over it, so a backup is never left half-written. Throws
// std::system_error.
void writeBackup(const std::u16string& vFilePath);

}  // namespace tarnwick
