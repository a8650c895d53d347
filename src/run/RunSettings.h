#pragma once
// Settings of a run that are not part of a project file.
#include <filesystem>
#include <string>

#include "run/Shard.h"

namespace tarnwick {

struct RunSettings {
    // Tried as open and write password when a project names neither. Many
    // documents of one site share a house password; it is a setting, not a
    // constant, so a site can change it (or set it empty).
    std::u16string fallbackPassword = u"qvz";
    // LibreOffice's soffice for documents in older and other formats; empty:
    // $TARNWICK_SOFFICE, then soffice on PATH.
    std::filesystem::path soffice;
    // The slice of the selected documents this run takes (all by default).
    Shard shard;
};

}  // namespace tarnwick
