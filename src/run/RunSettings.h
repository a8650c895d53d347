#pragma once
// Settings of a run that are not part of a project file.
#include <chrono>
#include <optional>
#include <string>

namespace tarnwick {

struct RunSettings {
    // Tried as open and write password when a project names neither. Many
    // documents of one site share a house password; it is a setting, not a
    // constant, so a site can change it (or set it empty).
    std::u16string fallbackPassword = u"qvz";
    // The date tracked changes carry; unset: when the run starts.
    std::optional<std::chrono::system_clock::time_point> revisionTime;
};

}  // namespace tarnwick
