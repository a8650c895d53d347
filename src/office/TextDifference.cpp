#include "office/TextDifference.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/Utf.h"

namespace tarnwick::office {
namespace {

constexpr size_t kWordsBefore = 4;
constexpr size_t kMostShown = 60;  // characters of a changed stretch or of the words before it

bool isSpace(char16_t c) {
    return c == u' ' || c < 0x20 || c == 0xA0;
}

// The text as a user reads it: paragraph and cell ends as ¶, other control
// characters (tabs, line and page breaks, field marks) as a space.
std::string shown(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'\r' || c == 0x07)
            out += u'\u00B6';
        else
            out += c < 0x20 ? u' ' : c;
    }
    return text::toUtf8(out);
}

// At most kMostShown characters, cut at the end (or, for the words before a
// place, at the start) with an ellipsis.
std::u16string_view capped(std::u16string_view text, bool keepEnd, bool& cut) {
    cut = text.size() > kMostShown;
    if (!cut) return text;
    return keepEnd ? text.substr(text.size() - kMostShown) : text.substr(0, kMostShown);
}

// Without the blanks at its end (a paragraph end stays: it shows).
std::u16string trimmed(std::u16string_view text) {
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
    return std::u16string(text);
}

std::string quoted(std::u16string_view text, bool keepEnd) {
    bool cut = false;
    const std::string inner = shown(capped(text, keepEnd, cut));
    if (!cut) return "\"" + inner + "\"";
    return keepEnd ? "\"…" + inner + "\"" : "\"" + inner + "…\"";
}

// The text cut into words, each with the blanks after it (a blank start is a word of its own).
std::vector<std::u16string_view> words(std::u16string_view text) {
    std::vector<std::u16string_view> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !isSpace(text[end])) ++end;
        while (end < text.size() && isSpace(text[end])) ++end;
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

// How many words of each side make the first changed stretch: the fewest, in
// total, after which both go on alike for kSameWords words (or both end).
// Past kMostWords on either side the rest is taken as changed.
std::pair<size_t, size_t> resynchronised(const std::vector<std::u16string_view>& a,
                                         const std::vector<std::u16string_view>& b) {
    constexpr size_t kSameWords = 3;
    constexpr size_t kMostWords = 40;
    auto alike = [&](size_t i, size_t j) {
        for (size_t k = 0; k < kSameWords; ++k) {
            const bool aEnds = i + k >= a.size();
            const bool bEnds = j + k >= b.size();
            if (aEnds || bEnds) return aEnds && bEnds;
            if (a[i + k] != b[j + k]) return false;
        }
        return true;
    };
    for (size_t total = 1; total <= 2 * kMostWords; ++total)
        for (size_t i = 0; i <= std::min(total, kMostWords); ++i) {
            const size_t j = total - i;
            if (j <= kMostWords && i <= a.size() && j <= b.size() && alike(i, j)) return {i, j};
        }
    return {a.size(), b.size()};
}

std::u16string joined(const std::vector<std::u16string_view>& words, size_t count) {
    std::u16string out;
    for (size_t i = 0; i < count; ++i) out += words[i];
    return trimmed(out);
}

}  // namespace

std::optional<std::string> firstDifference(std::u16string_view now, std::u16string_view after) {
    if (now == after) return std::nullopt;
    size_t prefix = 0;
    while (prefix < now.size() && prefix < after.size() && now[prefix] == after[prefix]) ++prefix;
    // Widened to whole words: "mill" becoming "mall" reads better than "i" becoming "a".
    while (prefix > 0 && !isSpace(now[prefix - 1])) --prefix;
    const std::vector<std::u16string_view> was = words(now.substr(prefix));
    const std::vector<std::u16string_view> becomes = words(after.substr(prefix));
    const auto [lost, added] = resynchronised(was, becomes);

    // A few words before the place: back over the spaces, then over kWordsBefore words.
    size_t from = prefix;
    for (size_t count = 0; count < kWordsBefore && from > 0; ++count) {
        while (from > 0 && isSpace(now[from - 1])) --from;
        while (from > 0 && !isSpace(now[from - 1])) --from;
    }
    const std::u16string oldText = joined(was, lost);
    const std::u16string newText = joined(becomes, added);
    const std::string where = from == prefix ? std::string("at the start")
                                             : "after " + quoted(trimmed(now.substr(from, prefix - from)), true);
    if (oldText.empty()) return where + ", " + quoted(newText, false) + " would be added";
    if (newText.empty()) return where + ", " + quoted(oldText, false) + " would be lost";
    return where + ", " + quoted(oldText, false) + " would become " + quoted(newText, false);
}

}  // namespace tarnwick::office
