/*
 * Keeps the recent-projects history in the settings store as numbered values, oldest at "0".
 * shown() picks the newest distinct paths from the end of history(). record() and remove() rewrite
 * the whole section from that list, so case duplicates and entries beyond ten are dropped on every
 * change.
 */
#include "gui/desktop/RecentFiles.h"

#include <QSet>

namespace tarnwick::gui {
namespace {

const QString kSection = QStringLiteral("MRUFiles");

}  // namespace

QStringList RecentFiles::history() const {
    QStringList paths;
    for (int n = 0;; ++n) {
        const QString path = mStore.value(kSection, QString::number(n));
        if (path.isEmpty()) break;
        if (path.compare(QStringLiteral("(Empty)"), Qt::CaseInsensitive) != 0) paths << path;
    }
    return paths;
}

void RecentFiles::record(const QString& path) {
    QStringList newest = shown();
    // Case-insensitive, so recording "/A.prj" drops an earlier "/a.prj" and keeps the new
    // spelling.
    newest.removeIf([&](const QString& p) { return p.compare(path, Qt::CaseInsensitive) == 0; });
    newest.prepend(path);
    store(newest.mid(0, kShown));
}

void RecentFiles::remove(const QString& path) {
    QStringList newest = shown();
    newest.removeIf([&](const QString& p) { return p.compare(path, Qt::CaseInsensitive) == 0; });
    store(newest);
}

void RecentFiles::store(const QStringList& newestFirst) {
    // Values beyond a gap would come back into view once the gap is filled.
    mStore.removeSection(kSection);
    // Reverses the list: newest-first ["c","b","a"] is stored as "0"=a, "1"=b, "2"=c.
    for (int n = 0; n < newestFirst.size(); ++n)
        mStore.setValue(kSection, QString::number(n), newestFirst[newestFirst.size() - 1 - n]);
}

QStringList RecentFiles::shown() const {
    const QStringList all = history();
    QStringList newest;
    QSet<QString> seen;
    // Walks from the end because the newest use has the highest number.
    for (auto it = all.crbegin(); it != all.crend() && newest.size() < kShown; ++it) {
        const QString folded = it->toCaseFolded();
        if (seen.contains(folded)) continue;
        seen.insert(folded);
        newest << *it;
    }
    return newest;
}

}  // namespace tarnwick::gui
