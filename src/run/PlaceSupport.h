#pragma once
// What the place passes share: adding to a row's counter, and searching a
// single value (an address, a property, a name, a choice) in the open
// document's detached scratch story.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "word/EngineError.h"
#include "word/Range.h"

namespace tarnwick::word {
class Document;
}

namespace tarnwick::places {

// Adds n to a counter; a sum beyond the counter's range fails the pass.
inline void addCount(int32_t& counter, int32_t n) {
    if (n > 0 && counter > INT32_MAX - n)
        throw word::EngineError(word::kErrGeneric, "Too many occurrences for one counter.");
    counter += n;
}

// Puts value into the scratch story, runs search on a range over all of it,
// and returns the count; replaced receives the scratch text afterwards (the
// value as replaced). The scratch story is emptied again on every way out.
// Line ends keep the form they had in the value.
int32_t searchValue(word::Document& document, const std::u16string& value,
                    const std::function<int32_t(word::Range&)>& search, std::u16string& replaced);

}  // namespace tarnwick::places
