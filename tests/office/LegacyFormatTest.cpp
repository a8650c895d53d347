// Which formats go through LibreOffice, and which of them can be written back.
#include <gtest/gtest.h>

#include "office/LegacyFormat.h"

namespace tarnwick::office {
namespace {

// An empty exportFilter marks a format that is read but cannot be written back.
struct FormatCase {
    const char* path;
    bool legacy;
    const char* exportFilter;
};

class LegacyFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The export filter and canWriteBack must agree: canWriteBack is expected to be true exactly when
// the filter name is not empty.
TEST_P(LegacyFormatTest, TheExtensionDecides) {
    const FormatCase& c = GetParam();
    const auto format = legacyFormatOf(c.path);
    ASSERT_EQ(format.has_value(), c.legacy);
    if (!format) return;
    EXPECT_EQ(format->exportFilter, c.exportFilter);
    EXPECT_EQ(format->canWriteBack(), *c.exportFilter != '\0');
}

// The extension's letter case does not matter, a bare name like doc has no extension, and only the
// last extension counts, so x.doc.bak is not a legacy format.
INSTANTIATE_TEST_SUITE_P(
    Formats, LegacyFormatTest,
    ::testing::Values(FormatCase{"a/old.doc", true, "MS Word 97"}, FormatCase{"OLD.DOT", true, "MS Word 97 Vorlage"},
                      FormatCase{"x.Rtf", true, "Rich Text Format"}, FormatCase{"x.odt", true, "writer8"},
                      FormatCase{"x.wri", true, ""}, FormatCase{"x.wpd", true, ""}, FormatCase{"x.wps", true, ""},
                      FormatCase{"x.mcw", true, ""}, FormatCase{"x.docx", false, ""}, FormatCase{"x.txt", false, ""},
                      FormatCase{"doc", false, ""}, FormatCase{"x.doc.bak", false, ""}));

}  // namespace
}  // namespace tarnwick::office
