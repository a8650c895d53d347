#include "word/objects/FieldCode.h"

#include <array>

#include "base/TextCompare.h"

namespace tarnwick::word {
namespace {

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x00A0 || c == u'\r' || c == u'\n' || c == u'\v';
}

// Switches that take an argument; the others stand alone.
bool takesArgument(char16_t c) {
    // Letters match in either case. A switch letter not listed here, such as \p or \h, takes no
    // argument, so a word after it is read as a positional argument.
    switch (c) {
        case u'*':
        case u'@':
        case u'#':
        case u'l':
        case u'L':
        case u'o':
        case u'O':
        case u't':
        case u'T':
        case u'm':
        case u'M':
        case u'd':
        case u'D':
        case u'b':
        case u'B':
        case u'f':
        case u'F':
        case u'c':
        case u'C':
        case u's':
        case u'S':
        case u'r':
        case u'R':
            return true;
        default:
            return false;
    }
}

struct Lexer {
    std::u16string_view code;
    size_t pos = 0;

    void skipSpace() {
        while (pos < code.size() && isSpace(code[pos])) ++pos;
    }
    bool atEnd() {
        skipSpace();
        return pos >= code.size();
    }
    bool atSwitch() {
        skipSpace();
        return pos < code.size() && code[pos] == u'\\';
    }
    // An unclosed quote runs to the end of the code, and a backslash before any other character is
    // kept as text. A bare token ends at the next blank, so it may hold quotes or backslashes: a\b
    // stays one token.
    FieldToken token() {
        skipSpace();
        FieldToken t;
        t.start = pos;
        if (pos < code.size() && code[pos] == u'"') {
            t.quoted = true;
            ++pos;
            while (pos < code.size() && code[pos] != u'"') {
                if (code[pos] == u'\\' && pos + 1 < code.size() && (code[pos + 1] == u'\\' || code[pos + 1] == u'"')) {
                    t.text.push_back(code[pos + 1]);
                    pos += 2;
                } else {
                    t.text.push_back(code[pos++]);
                }
            }
            if (pos < code.size()) ++pos;  // closing quote
        } else {
            while (pos < code.size() && !isSpace(code[pos])) t.text.push_back(code[pos++]);
        }
        t.end = pos;
        return t;
    }
};

struct TypeName {
    const char16_t* name;
    int type;
};

constexpr std::array<TypeName, 60> kTypes = {{
    {u"REF", wdFieldRef},
    {u"TOC", wdFieldTOC},
    {u"TITLE", wdFieldTitle},
    {u"SUBJECT", wdFieldSubject},
    {u"AUTHOR", wdFieldAuthor},
    {u"KEYWORDS", wdFieldKeyWord},
    {u"COMMENTS", wdFieldComments},
    {u"LASTSAVEDBY", wdFieldLastSavedBy},
    {u"CREATEDATE", wdFieldCreateDate},
    {u"SAVEDATE", wdFieldSaveDate},
    {u"PRINTDATE", wdFieldPrintDate},
    {u"REVNUM", wdFieldRevisionNum},
    {u"EDITTIME", wdFieldEditTime},
    {u"NUMPAGES", wdFieldNumPages},
    {u"NUMWORDS", wdFieldNumWords},
    {u"NUMCHARS", wdFieldNumChars},
    {u"FILENAME", wdFieldFileName},
    {u"TEMPLATE", wdFieldTemplate},
    {u"DATE", wdFieldDate},
    {u"TIME", wdFieldTime},
    {u"PAGE", wdFieldPage},
    {u"=", wdFieldFormula},
    {u"QUOTE", wdFieldQuote},
    {u"PAGEREF", wdFieldPageRef},
    {u"ASK", wdFieldAsk},
    {u"FILLIN", wdFieldFillIn},
    {u"IF", wdFieldIf},
    {u"SEQ", wdFieldSequence},
    {u"SET", wdFieldSet},
    {u"STYLEREF", wdFieldStyleRef},
    {u"MERGEFIELD", wdFieldMergeField},
    {u"DOCVARIABLE", wdFieldDocVariable},
    {u"INCLUDETEXT", wdFieldIncludeText},
    {u"INCLUDEPICTURE", wdFieldIncludePicture},
    {u"FORMTEXT", wdFieldFormTextInput},
    {u"FORMCHECKBOX", wdFieldFormCheckBox},
    {u"FORMDROPDOWN", wdFieldFormDropDown},
    {u"DOCPROPERTY", wdFieldDocProperty},
    {u"HYPERLINK", wdFieldHyperlink},
    {u"SECTIONPAGES", wdFieldSectionPages},
    {u"SYMBOL", wdFieldSymbol},
    {u"LINK", wdFieldLink},
    {u"EMBED", wdFieldEmbed},
    {u"ADDIN", wdFieldAddin},
    {u"SECTION", 65},
    {u"NOTEREF", 72},
    {u"TC", 9},
    {u"XE", 4},
    {u"INDEX", 8},
    {u"TOA", 73},
    {u"TA", 74},
    {u"MERGEREC", 44},
    {u"NEXT", 41},
    {u"NEXTIF", 42},
    {u"SKIPIF", 43},
    {u"DATABASE", 78},
    {u"BIBLIOGRAPHY", 97},
    {u"CITATION", 96},
    {u"LISTNUM", 90},
    {u"GOTOBUTTON", 50},
}};

}  // namespace

const FieldSwitch* ParsedFieldCode::findSwitch(std::u16string_view name) const {
    for (const auto& s : switches)
        if (text::equalsIgnoringCase(s.name, name)) return &s;
    return nullptr;
}

ParsedFieldCode parseFieldCode(std::u16string_view code) {
    ParsedFieldCode parsed;
    Lexer lex{code};
    // An empty or all-blank code leaves the keyword with empty text and a span of zero.
    if (lex.atEnd()) return parsed;
    if (!lex.atSwitch()) {
        parsed.keyword = lex.token();
        // A formula may be written "=2*3" without a blank after the sign.
        if (parsed.keyword.text.size() > 1 && parsed.keyword.text[0] == u'=' && !parsed.keyword.quoted) {
            // Example: for =2*3 the token "=2*3" becomes the keyword "=" with span 0 to 1. Lexing
            // restarts at 1, so "2*3" is read as the first argument.
            lex.pos = parsed.keyword.start + 1;
            parsed.keyword.text = u"=";
            parsed.keyword.end = lex.pos;
        }
    }
    while (!lex.atEnd()) {
        if (lex.atSwitch()) {
            FieldSwitch sw;
            size_t start = lex.pos;
            sw.name.push_back(u'\\');
            // A lone backslash at the very end gives the one-character name "\", which never takes
            // an argument.
            if (start + 1 < code.size()) sw.name.push_back(code[start + 1]);
            lex.pos = std::min(code.size(), start + 2);
            // The argument is read after skipping blanks, and no blank is needed before it:
            // "\*Upper" and "\* Upper" both give \* with argument Upper. A switch followed
            // directly by another switch, or by the end, gets no argument.
            if (sw.name.size() == 2 && takesArgument(sw.name[1]) && !lex.atEnd() && !lex.atSwitch())
                sw.argument = lex.token();
            parsed.switches.push_back(std::move(sw));
        } else {
            parsed.arguments.push_back(lex.token());
        }
    }
    return parsed;
}

int fieldTypeOf(std::u16string_view keyword) {
    // An empty keyword gives wdFieldEmpty. A name not found in kTypes gives wdFieldUnknown, which
    // computeFieldResult may still treat as a bookmark reference.
    if (keyword.empty()) return wdFieldEmpty;
    // Linear search with case ignored; the first matching name decides the type.
    for (const auto& t : kTypes)
        if (text::equalsIgnoringCase(t.name, keyword)) return t.type;
    return wdFieldUnknown;
}

std::u16string quoteFieldArgument(std::u16string_view text) {
    // Example: a"b\c becomes "a\"b\\c", which Lexer::token reads back as a"b\c.
    std::u16string out = u"\"";
    for (char16_t c : text) {
        if (c == u'\\' || c == u'"') out.push_back(u'\\');
        out.push_back(c);
    }
    out.push_back(u'"');
    return out;
}

}  // namespace tarnwick::word
