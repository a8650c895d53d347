/*
 * Finds and fills the %s, %d, %d1 and %d2 placeholders of language texts by plain scanning,
 * without any format processing.
 */
#include "localisation/Placeholders.h"

namespace tarnwick {
namespace {

// at is the position of a %d; it is bare when the text ends after it or the next unit is neither 1
// nor 2.
bool isBareD(std::u16string_view text, size_t at) {
    const size_t next = at + 2;
    return next >= text.size() || (text[next] != u'1' && text[next] != u'2');
}

}  // namespace

std::u16string replacePlaceholder(std::u16string text, std::u16string_view placeholder, std::u16string_view value) {
    // An empty placeholder would match at every position, so the text is returned unchanged.
    if (placeholder.empty()) return text;
    std::u16string out;
    size_t pos = 0;
    // Searching resumes after the replaced placeholder in the original text, so a%sb%s with X
    // gives aXbX and X is never searched.
    for (size_t at = text.find(placeholder); at != std::u16string::npos; at = text.find(placeholder, pos)) {
        out.append(text, pos, at - pos);
        out.append(value);
        pos = at + placeholder.size();
    }
    out.append(text, pos, std::u16string::npos);
    return out;
}

std::vector<std::u16string> placeholdersOf(std::u16string_view text) {
    std::vector<std::u16string> found;
    if (text.find(u"%s") != std::u16string_view::npos) found.emplace_back(u"%s");
    for (size_t at = text.find(u"%d"); at != std::u16string_view::npos; at = text.find(u"%d", at + 2)) {
        if (isBareD(text, at)) {
            found.emplace_back(u"%d");
            break;
        }
    }
    if (text.find(u"%d1") != std::u16string_view::npos) found.emplace_back(u"%d1");
    if (text.find(u"%d2") != std::u16string_view::npos) found.emplace_back(u"%d2");
    return found;
}

std::u16string fillPlaceholders(std::u16string_view text, const std::vector<std::u16string>& args) {
    auto slotAt = [&](size_t at) -> int {
        // "%d1" and "%d2" before "%d": the longer name wins.
        for (int slot : {2, 3, 1, 0})
            if (text.substr(at).starts_with(kPlaceholderSlots[slot])) return slot;
        return -1;
    };
    std::u16string out;
    size_t pos = 0;
    for (size_t at = text.find(u'%'); at != std::u16string_view::npos; at = text.find(u'%', pos)) {
        const int slot = slotAt(at);
        // A % with no known placeholder or no value is copied alone and scanning resumes right
        // after it, so with two args %d1 stays as written.
        if (slot < 0 || static_cast<size_t>(slot) >= args.size()) {
            out.append(text.substr(pos, at + 1 - pos));
            pos = at + 1;
            continue;
        }
        out.append(text.substr(pos, at - pos));
        out.append(args[static_cast<size_t>(slot)]);
        pos = at + kPlaceholderSlots[slot].size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace tarnwick
