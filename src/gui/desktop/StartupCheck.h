#pragma once
// What the program's own engine needs at start-up: the word-form lexicon and
// word list behind "Find All Word Form", and the folder of language files.
// Anything missing is named with the way to install it; the window opens
// all the same (only that search type, or the texts, are affected).
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace tarnwick::gui {

// One line per missing piece; empty when everything is there.
QStringList missingPieces();
QString missingPiecesText(const QStringList& missing);

// The report of "tarnwick --check": the folders of the language files and of
// the manual, then the missing pieces. False when anything is missing,
// the manual included.
bool reportInstallation(QTextStream& out);

}  // namespace tarnwick::gui
