#pragma once
// Matching a find text against a story's text, independent of the XML.
//
// The story layer hands the whole text of a story (as Range.Text shows it)
// and a window [from, end) to search; a match lies inside the window, while
// the text outside it is context (whole-word tests, "<" and ">"). The story
// layer cuts windows at barriers no match may cross (table cell ends).
//
// Replacement texts come back with Word's control characters for the story
// layer to turn into elements: '\r' paragraph mark, '\t' tab, '\v' line
// break (U+000B), '\f' page break (U+000C), U+00A0 non-breaking space,
// U+001E non-breaking hyphen, U+001F optional hyphen.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/SharedText.h"

namespace tarnwick::word {

namespace find {
class SearchTimeBudget;
class TextObjects;
}  // namespace find

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool wildcards = false;
    bool soundsLike = false;
    bool allWordForms = false;
    bool operator==(const FindOptions&) const = default;
};

struct Match {
    size_t start = 0;
    size_t length = 0;
    // Wildcard groups \1..\9: (start, length); npos start when the group took no part.
    std::vector<std::pair<size_t, size_t>> groups;
    // Word forms: which form of the lexeme was found (used for the replacement).
    int formSlot = -1;
};

class Matcher {
public:
    virtual ~Matcher() = default;

    // Compiles the find text for the options (wildcards > sounds-like > word
    // forms > normal). Throws EngineError on an ill-formed pattern, or when
    // the word-form lexicon cannot be loaded.
    static std::unique_ptr<Matcher> compile(std::u16string_view findText, const FindOptions& options);
    // The same; matchers compiled from copies of one shared text share what
    // they can of it (a normal search's pattern), whatever thread makes them.
    static std::unique_ptr<Matcher> compileShared(const SharedText& findText, const FindOptions& options);

    // The first match starting at or after `from` and ending at or before `end`.
    // Throws find::SearchStoppedError when a wildcard search exceeds its time
    // or stack limit, or the document's search time runs out.
    virtual std::optional<Match> find(std::u16string_view text, size_t from, size_t end) const = 0;

    // The text that replaces `match`: the replacement's ^ codes expanded
    // (^& the found text, \1..\9 groups in wildcard mode), the word form
    // adapted, and Word's case adaptation applied where it applies.
    virtual std::u16string replacement(std::u16string_view text, const Match& match,
                                       std::u16string_view replaceText) const = 0;
    // How many UTF-16 units before `from` a call of `find` may read as
    // context (npos: any). A bound lets a replace-all scan on in the original
    // text with only that much of the replaced text put in front of it.
    virtual size_t contextBefore() const { return std::u16string_view::npos; }
    // Whether a search that starts after the units `a` finds what it finds
    // after `b`: each the units before its start that the search may read
    // (contextBefore() of them, fewer only at the start of the text).
    virtual bool sameContextBefore(std::u16string_view a, std::u16string_view b) const { return a == b; }
    // Each match is a whole field (^d): replacing it replaces the field, not only what it shows.
    virtual bool matchesWholeFields() const { return false; }

    // The search time of the document being searched (nullptr: none). A
    // search that can run long stops inside the call once it is spent.
    void setTimeBudget(const find::SearchTimeBudget* deadline) { mTimeBudget = deadline; }

    // What the object characters of the text being searched stand for
    // (nullptr: unknown, so ^f, ^e, ^b and ^d find nothing).
    void setObjects(const find::TextObjects* objects) { mObjects = objects; }

protected:
    const find::SearchTimeBudget* mTimeBudget = nullptr;
    const find::TextObjects* mObjects = nullptr;
};

}  // namespace tarnwick::word
