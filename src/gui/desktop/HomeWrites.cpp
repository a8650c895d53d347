/*
 * Decides whether the desktop registration may create or replace a given file. The constructor
 * settles the rules once. A home owned by another user refuses every file. Otherwise it gathers
 * the canonical roots a write may land in: the home, plus each XDG base outside it that is a real
 * folder of this user's. refusal() resolves a file through its links and checks it against those
 * roots, its owner and its write bit. It returns the reason in words, or an empty string.
 */
#include "gui/desktop/HomeWrites.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace tarnwick::gui {
namespace {

bool ownedByMe(const struct stat& st) {
    return st.st_uid == ::geteuid();
}

// Compares whole components, so "/home/ann/x" lies within "/home/ann" but "/home/anna" does not;
// an empty root contains every path.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return true;
}

}  // namespace

HomeWrites::HomeWrites(const std::filesystem::path& home, const std::vector<std::filesystem::path>& bases) {
    std::error_code ec;
    if (!home.empty()) {
        struct stat st {};
        // stat follows a link at the home itself; a home that cannot be stat'ed is not refused
        // here.
        if (::stat(home.c_str(), &st) == 0 && !ownedByMe(st)) {
            mHomeRefusal = "the home folder " + home.string() + " belongs to another user";
            return;
        }
        if (const auto canonical = std::filesystem::weakly_canonical(home, ec); !ec) mRoots.push_back(canonical);
    }
    // An XDG folder set outside the home is a root of its own, but only as
    // a real folder of this user's: a link there could lead anywhere.
    for (const auto& base : bases) {
        // Bases lexically under the home are already covered by the home's root.
        if (!home.empty() && isWithin(base.lexically_normal(), home.lexically_normal())) continue;
        struct stat st {};
        // A base that does not exist yet still becomes a root through weakly_canonical.
        if (::lstat(base.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || !ownedByMe(st))) continue;
        if (const auto canonical = std::filesystem::weakly_canonical(base, ec); !ec) mRoots.push_back(canonical);
    }
}

std::string HomeWrites::refusal(const std::filesystem::path& file) const {
    if (!mHomeRefusal.empty()) return mHomeRefusal;
    std::error_code ec;
    const auto target = std::filesystem::weakly_canonical(file, ec);
    if (ec) return file.string() + ": " + ec.message();
    bool inside = false;
    for (const auto& root : mRoots) inside = inside || isWithin(target, root);
    if (!inside) return file.string() + " leads to " + target.string() + ", outside the home folder; left as it is";
    struct stat st {};
    // A target that does not exist yet may be created; folders skip the write-bit test.
    if (::stat(target.c_str(), &st) == 0) {
        if (!ownedByMe(st)) return file.string() + " belongs to another user; left as it is";
        if (!S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) return file.string() + " is read-only; left as it is";
    }
    return {};
}

}  // namespace tarnwick::gui
