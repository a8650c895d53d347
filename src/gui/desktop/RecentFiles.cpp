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
    int n = 0;
    while (!mStore.value(kSection, QString::number(n)).isEmpty()) ++n;
    mStore.setValue(kSection, QString::number(n), path);
}

QStringList RecentFiles::shown() const {
    const QStringList all = history();
    QStringList newest;
    QSet<QString> seen;
    for (auto it = all.crbegin(); it != all.crend() && newest.size() < kShown; ++it) {
        const QString folded = it->toCaseFolded();
        if (seen.contains(folded)) continue;
        seen.insert(folded);
        newest << *it;
    }
    return newest;
}

}  // namespace tarnwick::gui
