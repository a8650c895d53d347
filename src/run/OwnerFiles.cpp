#include "run/OwnerFiles.h"

#include <filesystem>
#include <system_error>

#include "run/FileSelection.h"

namespace tarnwick {

std::vector<std::u16string> ownerFileCandidates(const std::u16string& vFilePath) {
    const std::u16string name = fileNameOf(vFilePath);
    const std::u16string folder = vFilePath.substr(0, vFilePath.size() - name.size());
    std::vector<std::u16string> candidates;
    if (name.empty()) return candidates;
    for (size_t drop = 0; drop <= 2 && drop < name.size(); ++drop) {
        candidates.push_back(folder + u"~$" + name.substr(drop));
    }
    candidates.push_back(folder + u".~lock." + name + u"#");
    return candidates;
}

std::u16string ownerFileOf(const std::u16string& vFilePath) {
    for (const auto& candidate : ownerFileCandidates(vFilePath)) {
        std::error_code ec;
        if (std::filesystem::exists(toPath(candidate), ec)) return candidate;
    }
    return {};
}

}  // namespace tarnwick
