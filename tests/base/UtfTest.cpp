/*
 * Checks the UTF conversions: UTF-8 to UTF-16 decoding that replaces each maximal ill-formed
 * subpart with one U+FFFD, a validator consistent with that decoder, UTF-16 length counted without
 * decoding, UTF-16 to UTF-8 encoding that replaces only unpaired surrogates, Windows-1252 both
 * ways, and single code point encode/decode at each length boundary.
 */
#include "base/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick::text {
namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

// Ill-formed input becomes one U+FFFD per maximal subpart (the Unicode and W3C practice):
// a truncated but otherwise valid prefix is one replacement, a byte that can start nothing is one.
TEST(Utf, MalformedUtf8BecomesOneReplacementPerMaximalSubpart) {
    // Each case lists the input bytes and the exact UTF-16 output; one U+FFFD per bad subpart
    // fixes how many replacements each fault makes.
    const DecodeCase cases[] = {
        {"well-formed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
        {"lone trail bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"overlong two-byte form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated three-byte before a valid one", "\xE1\x80\xE2\x82\xAC", u"\uFFFD\u20AC"},
        {"truncated four-byte before ASCII",
         "\xF1\x80\x80"
         "A",
         u"\uFFFDA"},
        {"truncated at the end", "x\xE1\x80", u"x\uFFFD"},
        {"mixed run",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"embedded NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromUtf8(c.bytes), c.text);
        // None of the inputs contains a literal U+FFFD, so the input is valid exactly when the
        // decoded text has no replacement.
        EXPECT_EQ(isValidUtf8(c.bytes), c.text.find(u'\uFFFD') == std::u16string::npos);
    }
}

// Validation skips ASCII in blocks: a fault is found wherever it falls against
// a block's edge, and a valid sequence that straddles one is accepted.
TEST(Utf, ValidationFindsAFaultAtEveryOffsetInLongAsciiText) {
    const std::string faults[] = {"\x80", "\xC0\xAF", "\xE1\x80", "\xED\xA0\x80"};
    // Inserting at every offset from 0 to 19 of a 24-byte ASCII run places each sequence at every
    // position against the validator's ASCII blocks.
    for (size_t at = 0; at < 20; ++at) {
        SCOPED_TRACE(at);
        std::string text(24, 'a');
        EXPECT_TRUE(isValidUtf8(std::string(text).insert(at, "\xE2\x82\xAC")));
        for (const std::string& fault : faults) EXPECT_FALSE(isValidUtf8(std::string(text).insert(at, fault)));
    }
}

TEST(Utf, Utf16LengthIsCountedWithoutDecoding) {
    const std::string samples[] = {
        "", "abc", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80x", std::string(3, '\0')};
    // The counted length must equal the decoded length, including for a four-byte sequence, which
    // counts as two units.
    for (const auto& s : samples) EXPECT_EQ(utf16Length(s), fromUtf8(s).size()) << s;
}

TEST(Utf, Utf16ToUtf8ReplacesUnpairedSurrogatesOnly) {
    EXPECT_EQ(toUtf8(u"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(toUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}),
              "a\xEF\xBF\xBD"
              "b");
    // A low surrogate before a high one does not form a pair, so each becomes its own replacement.
    EXPECT_EQ(toUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD83D)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(toUtf8(u""), "");
    const std::u16string text = u"Stra\u00DFe \u20AC \U0001F600 \u00E6\u00F8\u00E5";
    // The round trip holds for well-formed text with characters of two, three and four UTF-8
    // bytes.
    EXPECT_EQ(fromUtf8(toUtf8(text)), text);
}

TEST(Utf, Windows1252KeepsItsOwnTableAndRefusesWhatItCannotHold) {
    // Byte 0x81 has no character in the Windows-1252 table and maps to U+0081.
    EXPECT_EQ(fromCp1252("\x80\x81\x9F\xE9"), u"\u20AC\u0081\u0178\u00E9");
    EXPECT_EQ(toCp1252(u"\u20AC\u0178\u00E9"), std::string("\x80\x9F\xE9"));
    // A character outside the code page gives nullopt and is not replaced.
    EXPECT_EQ(toCp1252(u"\u4E2D"), std::nullopt);
    EXPECT_EQ(fromUtf8OrCp1252("\xC3\xA9"), u"\u00E9");
    // These bytes are not valid UTF-8, so the whole string is decoded as Windows-1252.
    EXPECT_EQ(fromUtf8OrCp1252("\xE9t\xE9"), u"\u00E9t\u00E9");
}

TEST(Utf, OneCodePointAtEachLengthBoundaryGoesAndComesBack) {
    for (char32_t c :
         {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xD7FF', U'\xE000', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
        std::string bytes;
        appendUtf8(bytes, c);
        // Surrogates are derived by hand: for 0x10000, 0xD7C0 + (0x10000 >> 10) is 0xD800 and the
        // low unit is 0xDC00; for 0x10FFFF, this gives 0xDBFF and 0xDFFF.
        const std::u16string units = c < 0x10000 ? std::u16string(1, static_cast<char16_t>(c))
                                                 : std::u16string{static_cast<char16_t>(0xD7C0 + (c >> 10)),
                                                                  static_cast<char16_t>(0xDC00 | (c & 0x3FF))};
        EXPECT_EQ(fromUtf8(bytes), units) << unsigned(c);
        char32_t back = 0;
        // decodeUtf8 returns the number of bytes consumed, so the trailing "tail" checks that it
        // stops at the end of the sequence.
        EXPECT_EQ(decodeUtf8(bytes + "tail", back), bytes.size()) << unsigned(c);
        EXPECT_EQ(back, c);
    }
    // Ill-formed starts: an overlong form, a surrogate, past U+10FFFF, a lone trail byte, a cut sequence.
    for (std::string_view bad : {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
                                 "\x80", "\xE2\x82", ""}) {
        char32_t c = 0;
        // A return of 0 means no code point was decoded, for empty input too.
        EXPECT_EQ(decodeUtf8(bad, c), 0u) << bad.size();
    }
}

}  // namespace
}  // namespace tarnwick::text
