#pragma once
// The history of project files used, in the settings store's section
// "MRUFiles" under the names "0", "1", ... from the oldest use to the newest.
// Reading stops at the first missing or empty value. The menu shows the
// newest distinct paths (the same without regard to case), as written at
// their latest use; recording a use rewrites the history as just those
// paths, so it never holds more than the menu can show.
#include <QStringList>

#include "gui/desktop/SettingsStore.h"

namespace tarnwick::gui {

class RecentFiles {
public:
    static constexpr int kShown = 10;

    explicit RecentFiles(SettingsStore& store) : mStore(store) {}

    // The stored paths from "0" upwards, up to the first missing or empty
    // value; "(Empty)" in any letter case is skipped.
    QStringList history() const;
    void record(const QString& path);
    // Takes the path (in any letter case) out of the history.
    void remove(const QString& path);
    // At most ten paths, newest first.
    QStringList shown() const;

private:
    // Rewrites the history as these paths, newest first.
    void store(const QStringList& newestFirst);

    SettingsStore& mStore;
};

}  // namespace tarnwick::gui
