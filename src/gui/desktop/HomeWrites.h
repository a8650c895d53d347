#pragma once
// Where the desktop registration may write. It runs at every start of the
// window program, unattended, so a link planted in the home (by another
// user, or by whoever set HOME for a process run as root) must not turn it
// into a write to a file elsewhere, and a file the user made read-only is
// the user's decision. A link that stays inside the home is followed, as
// dotfile managers rely on.
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::gui {

class HomeWrites {
public:
    // home: the user's home folder (may be empty: none); bases: the XDG
    // folders written into, which may lie outside the home.
    HomeWrites(const std::filesystem::path& home, const std::vector<std::filesystem::path>& bases);

    // Why `file` must be left as it is, in words for the error log; empty
    // when it may be created or replaced. A folder is checked the same way.
    std::string refusal(const std::filesystem::path& file) const;

private:
    std::string mHomeRefusal;
    std::vector<std::filesystem::path> mRoots;  // canonical, owned by this user
};

}  // namespace tarnwick::gui
