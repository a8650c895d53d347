#include "gui/desktop/MimeAppsList.h"

#include <QStringList>

namespace tarnwick::gui {
namespace {

bool isSectionHeader(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char('['));
}

QString keyOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

}  // namespace

QString withDefaultApplication(const QString& mimeappsList, const QString& mimeType, const QString& desktopId) {
    const QString entry = mimeType + QLatin1Char('=') + desktopId + QLatin1Char(';');
    QStringList lines = mimeappsList.split(QLatin1Char('\n'));
    // split() leaves an empty last piece for a text that ends its last line
    // (and for an empty text).
    if (mimeappsList.isEmpty() || mimeappsList.endsWith(QLatin1Char('\n'))) lines.removeLast();

    qsizetype section = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == QLatin1String("[Default Applications]")) {
            section = i;
            break;
        }

    if (section < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << QStringLiteral("[Default Applications]") << entry;
    } else {
        qsizetype lastContent = section;
        bool done = false;
        for (qsizetype i = section + 1; i < lines.size() && !isSectionHeader(lines[i]); ++i) {
            if (keyOf(lines[i]) == mimeType) {
                // A default the user chose (another program, or ours) is the
                // user's decision; only an empty one is filled in.
                if (!lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1).trimmed().isEmpty()) return mimeappsList;
                lines[i] = entry;
                done = true;
                break;
            }
            if (!lines[i].trimmed().isEmpty()) lastContent = i;
        }
        if (!done) lines.insert(lastContent + 1, entry);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace tarnwick::gui
