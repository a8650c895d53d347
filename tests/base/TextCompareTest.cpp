#include "base/TextCompare.h"

#include <gtest/gtest.h>

#include <iterator>

namespace tarnwick::text {
namespace {

struct CompareCase {
    std::u16string_view a;
    std::u16string_view b;
    bool equal;
};

// User text: full case folding, so a letter may fold to several.
TEST(TextCompare, UserTextComparesUnderFullCaseFolding) {
    const CompareCase cases[] = {
        {u"Find What", u"FIND WHAT", true},
        {u"Straße", u"STRASSE", true},
        {u"ΣΊΣΥΦΟΣ", u"σίσυφος", true},
        {u"Æble", u"æBLE", true},
        {u"Normal Search", u"Normal Search ", false},
        {u"e\u0301", u"\u00E9", false},  // folding is no normalisation
        {u"", u"", true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal);
        EXPECT_EQ(foldCase(c.a) == foldCase(c.b), c.equal);
    }
    EXPECT_EQ(foldCase(u"Straße"), u"strasse");
}

// File-format names: only A..Z and a..z pair up; nothing else changes.
TEST(TextCompare, FormatNamesCompareInAsciiOnly) {
    EXPECT_TRUE(equalsAsciiIgnoringCase("External", "EXTERNAL"));
    EXPECT_TRUE(equalsAsciiIgnoringCase("word/Document.xml", "WORD/document.XML"));
    EXPECT_FALSE(equalsAsciiIgnoringCase("External", "Externa"));
    EXPECT_FALSE(equalsAsciiIgnoringCase("\xC3\x84", "\xC3\xA4"));  // Ä and ä are not ASCII
    EXPECT_EQ(lowerAscii("DOCX.\xC3\x84Z"), "docx.\xC3\x84z");
}

}  // namespace
}  // namespace tarnwick::text
