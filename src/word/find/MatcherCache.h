#pragma once
// The matchers searches have compiled, kept by find text and options. A run
// searches every place of every document with each row, each time through a
// new Range with a new Find: compiling once per row is enough. A matcher
// depends on its text and options only; what a search sets on it (the time
// budget, the text's objects) is set anew by every search before it runs.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/SharedText.h"
#include "word/find/Matcher.h"

namespace tarnwick::word::find {

class MatcherCache {
public:
    // The matcher for the text and options, compiled on first use. Throws as
    // Matcher::compile does (a failure is not kept: the next call tries again).
    // The text is kept by sharing it, not copied.
    std::shared_ptr<Matcher> get(const SharedText& findText, const FindOptions& options);

private:
    // More than a list's rows in use at once is rare; the least recently used goes first.
    static constexpr size_t kKept = 16;
    struct Entry {
        SharedText text;
        FindOptions options;
        std::shared_ptr<Matcher> matcher;
    };
    std::vector<Entry> mEntries;  // most recently used last
};

// The calling thread's cache: a worker keeps its rows' matchers from one
// document to the next. Matchers are not shared between threads.
MatcherCache& threadMatchers();

}  // namespace tarnwick::word::find
