/*
 * Compiles a find text into a Matcher and runs it over UTF-16 copies of UTF-8 strings, so tests
 * can write their inputs and expected matches as plain strings. The small builders below return
 * the FindOptions each kind of search needs. findAll and replaceAll each compile a new matcher on
 * every call, so nothing carries over from one call to the next.
 */
#pragma once
// Runs a matcher over a plain string the way Find does over a story: matches
// left to right, and after a replacement the scan resumes after the inserted text.
#include <string>
#include <utility>
#include <vector>

#include "base/Utf.h"
#include "word/find/Matcher.h"

namespace tarnwick::word::testing {

inline std::vector<std::string> findAll(std::string_view findText, const FindOptions& options, std::string_view text) {
    auto matcher = Matcher::compile(text::u16(findText), options);
    std::u16string t = text::u16(text);
    std::vector<std::string> found;
    size_t pos = 0;
    // find returns an empty value when no match lies in [pos, size). Each pass resumes at the end
    // of the last match, so matches never overlap: "aa" over "aaaaa" gives two.
    while (auto m = matcher->find(t, pos, t.size())) {
        found.push_back(text::toUtf8(std::u16string_view(t).substr(m->start, m->length)));
        pos = m->start + m->length;
    }
    return found;
}

inline std::string replaceAll(std::string_view findText, const FindOptions& options, std::string_view replaceText,
                              std::string_view text) {
    auto matcher = Matcher::compile(text::u16(findText), options);
    std::u16string t = text::u16(text);
    std::u16string r = text::u16(replaceText);
    size_t pos = 0;
    while (auto m = matcher->find(t, pos, t.size())) {
        // The replacement is built from the text and the match before the text is overwritten, so
        // ^& and case adaptation can still see the found characters.
        std::u16string rep = matcher->replacement(t, *m, r);
        t.replace(m->start, m->length, rep);
        // With "a" replaced by "aa" in "aaa", pos becomes 2, then 4, then 6, and the loop ends
        // with "aaaaaa". Resuming at m->start would find the inserted "a" again and never end.
        pos = m->start + rep.size();
    }
    return text::toUtf8(t);
}

inline FindOptions normal(bool matchCase = false, bool wholeWord = false) {
    FindOptions o;
    o.matchCase = matchCase;
    o.wholeWord = wholeWord;
    return o;
}
inline FindOptions wildcards() {
    FindOptions o;
    o.wildcards = true;
    return o;
}
inline FindOptions soundsLike() {
    FindOptions o;
    o.soundsLike = true;
    return o;
}
inline FindOptions wordForms() {
    FindOptions o;
    o.allWordForms = true;
    return o;
}

}  // namespace tarnwick::word::testing
