#pragma once
// The ^ codes of find and replacement texts.
#include <string>
#include <string_view>
#include <vector>

#include "word/find/Matcher.h"

namespace tarnwick::word::find {

// One position of a normal-mode find text.
struct FindElement {
    enum Kind {
        Char,
        AnyChar,
        Digit,
        Letter,
        WhiteRun,
        Quote,         // a typed straight quote (cp): also finds its curly forms
        PageBreak,     // ^m
        SectionBreak,  // ^b
        AnyBreak,      // ^12: a page or a section break
        FootnoteMark,  // ^f
        EndnoteMark,   // ^e
        Field,         // ^d: one whole field
        Literal,       // plain characters of the basic plane: NormalPattern::runs[cp]
    };
    Kind kind = Char;
    char32_t cp = 0;
};

// A normal-mode find text compiled: each run of plain characters of the
// basic plane (surrogates aside) is one Literal element whose units are kept
// together, so that a long find text costs two bytes a character, not an
// element each.
struct NormalPattern {
    struct Run {
        size_t at = 0;  // in units
        size_t length = 0;
    };
    std::vector<FindElement> elements;
    std::u16string units;
    std::vector<Run> runs;
};

// Expands a normal-mode find text (^p, ^t, ^?, ^#, ^$, ^w, ^nnn, ^unnnn ...).
// A straight quote typed as itself becomes a Quote element; typed as a code
// (^34, ^39) it finds only itself.
// Throws EngineError (kErrBadPattern) for a code that normal search does not know.
NormalPattern parseNormalPattern(std::u16string_view findText);
// The same, one element per character (no Literal elements).
std::vector<FindElement> parseNormalFind(std::u16string_view findText);

// Reads the character code of ^nnn / ^0nnn at text[pos] (just after the caret).
// Codes 128-159 are Windows-1252 characters (^0151 is an em dash). Returns 0
// when there is no number there; throws EngineError when it is out of range.
char32_t readCharCode(std::u16string_view text, size_t& pos, const char* where);

// The one character a ^ code letter stands for in find and replacement texts
// alike (^p ^t ^l ^m ^n ^s ^~ ^- ^+ ^= ^^); 0 for any other letter.
char32_t controlFromCode(char16_t c);

// The replacement text with its codes expanded: ^p ^t ^l ^m ^n ^s ^~ ^- ^+ ^=
// ^^ ^nnn, ^& the found text, and in wildcard mode \1..\9 and \\ .
// Throws EngineError for a code a replacement cannot hold.
std::u16string expandReplacement(std::u16string_view replaceText, std::u16string_view text, const Match& match,
                                 bool wildcards);

// Word's case adaptation when match case is off: a found text in capitals
// puts the replacement in capitals; a found text with a capital first letter
// and lower case after it capitalises an all-lower-case replacement; any
// other found text leaves the replacement as typed. A single capital letter
// counts as a capitalised word ("A" -> "the" gives "The").
std::u16string adaptCase(std::u16string_view found, std::u16string replacement);

}  // namespace tarnwick::word::find
