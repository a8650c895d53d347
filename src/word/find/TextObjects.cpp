/*
 * Answers which object of a kind starts in a range of text positions. It converts the range to
 * story positions with the shift and binary-searches the start-sorted list.
 */
#include "word/find/TextObjects.h"

#include <algorithm>

namespace tarnwick::word::find {

const TextObject* TextObjects::at(size_t pos, TextObject::Kind kind) const {
    return first(pos, pos + 1, kind);
}

const TextObject* TextObjects::first(size_t from, size_t to, TextObject::Kind kind) const {
    if (!mObjects || from >= to) return nullptr;
    // Text positions become story positions by subtracting the shift. For example, with shift 5,
    // text [3, 10) becomes story [0, 5), since negative starts are clamped to 0.
    int64_t a = std::max<int64_t>(static_cast<int64_t>(from) - mShift, 0);
    int64_t b = static_cast<int64_t>(to) - mShift;
    // A range that lies wholly before story position 0 holds no object.
    if (b <= a) return nullptr;
    auto it = std::lower_bound(mObjects->begin(), mObjects->end(), a,
                               [](const TextObject& o, int64_t p) { return o.start < p; });
    for (; it != mObjects->end() && it->start < b; ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

}  // namespace tarnwick::word::find
