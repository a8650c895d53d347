// The table of document formats and the lists derived from it.
#include "base/DocumentFormats.h"

#include <gtest/gtest.h>

#include <set>

namespace tarnwick {
namespace {

// Each extension must be at least a dot plus one character, start with '.', contain no upper-case
// ASCII and appear in only one row.
TEST(DocumentFormatsTest, EachExtensionIsListedOnceInLowerCaseWithItsDot) {
    std::set<std::string_view> seen;
    for (const FileFormat& f : kDocumentFormats) {
        ASSERT_GE(f.extension.size(), 2u);
        EXPECT_EQ(f.extension.front(), '.') << f.extension;
        for (char c : f.extension) EXPECT_FALSE(c >= 'A' && c <= 'Z') << f.extension;
        // A second row for an extension would never be found.
        EXPECT_TRUE(seen.insert(f.extension).second) << f.extension;
    }
}

struct LookupCase {
    const char* path;
    // With nullptr, the case expects fileFormatOf to return nullptr, and opening and canWriteBack
    // are then ignored.
    const char* extension;  // nullptr: no format
    DocumentOpening opening;
    bool canWriteBack;
};

class DocumentFormatLookupTest : public ::testing::TestWithParam<LookupCase> {};

// The path's last extension picks the row regardless of letter case; the returned row keeps the
// lower-case extension from the table.
TEST_P(DocumentFormatLookupTest, TheExtensionDecidesInAnyLetterCase) {
    const LookupCase& c = GetParam();
    const FileFormat* format = fileFormatOf(c.path);
    if (!c.extension) {
        EXPECT_EQ(format, nullptr);
        return;
    }
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->extension, c.extension);
    EXPECT_EQ(format->opening, c.opening);
    EXPECT_EQ(format->canWriteBack(), c.canWriteBack);
}

INSTANTIATE_TEST_SUITE_P(Paths, DocumentFormatLookupTest,
                         ::testing::Values(LookupCase{"a/b.docx", ".docx", DocumentOpening::Package, true},
                                           LookupCase{"B.DOTM", ".dotm", DocumentOpening::Package, true},
                                           LookupCase{"notes.Txt", ".txt", DocumentOpening::PlainText, true},
                                           LookupCase{"old.doc", ".doc", DocumentOpening::OfficeRoundTrip, true},
                                           LookupCase{"old.wpd", ".wpd", DocumentOpening::OfficeRoundTrip, false},
                                           LookupCase{"docx", nullptr, {}, false},
                                           LookupCase{"x.docx.bak", nullptr, {}, false},
                                           LookupCase{"x.xlsx", nullptr, {}, false},
                                           LookupCase{"x.", nullptr, {}, false}));

TEST(DocumentFormatsTest, TheFileTypePatternsAndTheExtensionListFollowTheTable) {
    // The patterns come in groups joined by ';', and the expected lists fix the table's row order;
    // a row that is moved or added changes them.
    EXPECT_EQ(fileTypePatterns(),
              (std::vector<std::u16string>{u"*.docx;*.docm;*.dotx;*.dotm", u"*.doc;*.dot;*.rtf", u"*.odt",
                                           u"*.txt;*.ans;*.asc", u"*.wri;*.wpd;*.wps;*.mcw"}));
    // The same extensions in the same order, without dots, joined by ';' into a single string.
    EXPECT_EQ(documentExtensions(), u"docx;docm;dotx;dotm;doc;dot;rtf;odt;txt;ans;asc;wri;wpd;wps;mcw");
    // Only the PlainText rows, with their dots, joined by ", ".
    EXPECT_EQ(extensionsOpenedAs(DocumentOpening::PlainText), ".txt, .ans, .asc");
}

}  // namespace
}  // namespace tarnwick
