#include "word/find/MatcherCache.h"

#include <algorithm>

namespace tarnwick::word::find {

std::shared_ptr<Matcher> MatcherCache::get(std::u16string_view findText, const FindOptions& options) {
    auto found = std::find_if(mEntries.begin(), mEntries.end(),
                              [&](const Entry& e) { return e.options == options && e.text == findText; });
    if (found != mEntries.end()) {
        std::rotate(found, found + 1, mEntries.end());
        return mEntries.back().matcher;
    }
    std::shared_ptr<Matcher> compiled = Matcher::compile(findText, options);
    if (mEntries.size() == kKept) mEntries.erase(mEntries.begin());
    mEntries.push_back(Entry{std::u16string(findText), options, compiled});
    return compiled;
}

MatcherCache& threadMatchers() {
    thread_local MatcherCache cache;
    return cache;
}

}  // namespace tarnwick::word::find
