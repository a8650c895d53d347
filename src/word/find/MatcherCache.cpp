/*
 * Keeps a small per-thread list of compiled matchers, keyed by find text and options and ordered
 * by last use. A hit is rotated to the back and returned; a miss compiles through compileShared
 * and drops the front entry when the list holds kKept entries. Each thread has its own list, so no
 * lock is needed.
 */
#include "word/find/MatcherCache.h"

#include <algorithm>

namespace tarnwick::word::find {

std::shared_ptr<Matcher> MatcherCache::get(const SharedText& findText, const FindOptions& options) {
    // A row's searches share its text: most look-ups need no comparison of characters.
    auto found = std::find_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) {
        return e.options == options && (e.text.sharesWith(findText) || e.text.str() == findText.str());
    });
    if (found != mEntries.end()) {
        std::rotate(found, found + 1, mEntries.end());
        return mEntries.back().matcher;
    }
    std::shared_ptr<Matcher> compiled = Matcher::compileShared(findText, options);
    if (mEntries.size() == kKept) mEntries.erase(mEntries.begin());
    mEntries.push_back(Entry{findText, options, compiled});
    return compiled;
}

MatcherCache& threadMatchers() {
    thread_local MatcherCache cache;
    return cache;
}

}  // namespace tarnwick::word::find
