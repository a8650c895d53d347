#pragma once
// What the program's own engine needs at start-up: the word-form lexicon and
// word list behind "Find All Word Form", and the folder of language files.
// Anything missing is named with the way to install it; the window opens
// all the same (only that search type, or the texts, are affected).
#include <QString>
#include <QStringList>

namespace tarnwick::gui {

// One line per missing piece; empty when everything is there.
QStringList missingPieces();
QString missingPiecesText(const QStringList& missing);

}  // namespace tarnwick::gui
