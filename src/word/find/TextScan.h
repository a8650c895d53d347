#pragma once
// Character-level helpers shared by the matchers: code points over UTF-16,
// Unicode simple case folding and the notion of a word character.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick::word::find {

// The code point at `pos` (a lone surrogate stands for itself); `len` gets
// the number of code units it takes (1 or 2). A pair is not read past `limit`.
char32_t codePointAt(std::u16string_view text, size_t pos, size_t limit, size_t& len);
// The code point that ends just before `pos`, or 0 at the start of the text;
// `len` gets its code units.
char32_t codePointBefore(std::u16string_view text, size_t pos, size_t& len);

// Unicode simple case folding: one code point to one code point, so folding
// never changes a text's length in UTF-16 units (verified in the tests).
char32_t foldCase(char32_t c);
// Folding of a BMP code unit through a table (surrogates fold to themselves).
char16_t foldUnit(char16_t c);
// The same table, 0x10000 entries, for loops that fold every unit of a text.
const char16_t* foldUnitTable();
// The BMP units the table folds to another unit, ascending: every other unit
// folds to itself.
std::u16string_view unitsThatFold();
std::u16string foldText(std::u16string_view text);

// Words are made of letters, combining marks and digits; spaces, hyphens,
// apostrophes, underscores, other punctuation and control characters
// (paragraph, tab, line break ...) separate them.
bool isWordChar(char32_t c);

// Space, tab or no-break space: what separates the words of a phrase that
// the sounds-like and word-form matchers compare word by word.
bool isPhraseBlank(char16_t c);
// The end of the run of word characters that starts at `pos`.
size_t wordEnd(std::u16string_view text, size_t pos);

// Appends a code point as UTF-16.
void appendCodePoint(std::u16string& out, char32_t c);

}  // namespace tarnwick::word::find
