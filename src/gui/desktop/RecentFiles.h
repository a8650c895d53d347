#pragma once
// The history of project files used, in the settings store's section
// "MRUFiles" under the names "0", "1", ...: only ever extended, a path
// written under the lowest number whose value is missing or empty. The menu
// shows the newest distinct paths (the same without regard to case), as
// written at their latest use.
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
    // At most ten paths, newest first.
    QStringList shown() const;

private:
    SettingsStore& mStore;
};

}  // namespace tarnwick::gui
