/*
 * Checks that file names convert between native bytes and UTF-16 text without loss. Valid UTF-8
 * decodes as usual, and each byte of an invalid sequence becomes one code unit 0xDC00 plus that
 * byte, so byte E9 becomes DCE9 and converts back to E9. The same round trip must hold through
 * fromPath and toPath.
 */
#include "run/NativePath.h"

#include <gtest/gtest.h>

#include "base/Utf.h"

namespace tarnwick {
namespace {

struct NameCase {
    const char* what;
    std::string bytes;
    std::u16string text;
};

class NativePathTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NativePathTest, EveryNameComesBackByteForByte) {
    const NameCase& c = GetParam();
    EXPECT_EQ(nativeBytesToText(c.bytes), c.text) << c.what;
    EXPECT_EQ(textToNativeBytes(c.text), c.bytes) << c.what;
    EXPECT_EQ(toPath(fromPath(std::filesystem::path(c.bytes))).native(), c.bytes) << c.what;
}

// A real U+FFFD in a name stays U+FFFD and is not taken for an escaped byte; overlong, surrogate,
// cut-short and out-of-range sequences are escaped byte by byte.
INSTANTIATE_TEST_SUITE_P(
    Names, NativePathTest,
    ::testing::Values(NameCase{"ascii", "/tmp/a.docx", u"/tmp/a.docx"},
                      NameCase{"utf-8", "/tmp/caf\xC3\xA9 \xE2\x98\x83.docx", u"/tmp/café ☃.docx"},
                      NameCase{"outside the basic plane", "\xF0\x9F\x93\x84.docx", u"\U0001F4C4.docx"},
                      NameCase{"latin-1 byte", "caf\xE9.docx", u"caf\xDCE9.docx"},
                      NameCase{"a real replacement character", "caf\xEF\xBF\xBD.docx", u"caf\uFFFD.docx"},
                      NameCase{"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
                      NameCase{"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
                      NameCase{"cut short", "a\xE2\x82", u"a\xDCE2\xDC82"},
                      NameCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"}));

// Code units that stand for no byte, a lone high surrogate or an escape below 0xDC80, are written
// as the UTF-8 bytes of U+FFFD.
TEST(NativePath, ALoneSurrogateThatStandsForNoByteIsShownAsReplacement) {
    EXPECT_EQ(textToNativeBytes(u"a\xD800"
                                u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(textToNativeBytes(u"\xDC41"), "\xEF\xBF\xBD");  // an escape only ever stands for 0x80..0xFF
}

}  // namespace
}  // namespace tarnwick
