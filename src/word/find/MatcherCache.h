#pragma once
// The matchers a document's searches have compiled, kept by find text and
// options. A run searches every place of a document with each row, each time
// through a new Range with a new Find: compiling once per row is enough.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "word/find/Matcher.h"

namespace tarnwick::word::find {

class MatcherCache {
public:
    // The matcher for the text and options, compiled on first use. Throws as
    // Matcher::compile does (a failure is not kept: the next call tries again).
    std::shared_ptr<Matcher> get(std::u16string_view findText, const FindOptions& options);

private:
    // More than a list's rows in use at once is rare; the least recently used goes first.
    static constexpr size_t kKept = 16;
    struct Entry {
        std::u16string text;
        FindOptions options;
        std::shared_ptr<Matcher> matcher;
    };
    std::vector<Entry> mEntries;  // most recently used last
};

}  // namespace tarnwick::word::find
