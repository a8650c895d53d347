#pragma once
// The window's journal setting, in the settings file's [Journal] section:
// Keep=false keeps no journal of the window's runs; Limit (default 20,5G,
// as tarnwick-cli's --journal-limit) bounds the journals kept.
#include <memory>

#include "gui/desktop/SettingsStore.h"
#include "model/clsProjectWord.h"
#include "run/RunJournal.h"

namespace tarnwick::gui {

// The journal of a replacing run of the project; none when the setting
// keeps none. Throws std::runtime_error when it cannot be made. A limit that
// cannot be read is the default.
std::shared_ptr<RunJournal> journalForRun(const SettingsStore& settings, const clsProjectWord& project);

}  // namespace tarnwick::gui
