/*
 * Picks the name and the UTC timestamp that a run's tracked changes carry, falling back from the
 * project's author to the account's name and then to a fixed word.
 */
#include "run/RevisionAuthor.h"

#include <ctime>

#include "base/ProcessIdentity.h"
#include "base/Utf.h"

namespace tarnwick {

std::u16string systemUserName() {
    const AccountNames& account = accountNames();
    if (!account.login) return {};
    // With no comma, find gives npos and the whole comment is taken; an empty result falls back to
    // the login.
    std::string name = account.comment.substr(0, account.comment.find(','));
    if (name.empty()) name = *account.login;
    return text::fromUtf8(name);
}

std::u16string revisionAuthor(const clsProjectWord& project) {
    if (!project.RevisionAuthor.empty()) return project.RevisionAuthor;
    std::u16string name = systemUserName();
    return name.empty() ? u"Unknown" : name;
}

std::string revisionDate(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return out;
}

}  // namespace tarnwick
