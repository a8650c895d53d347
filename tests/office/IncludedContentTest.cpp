// Fields that would make LibreOffice read another file into a document are
// found in the original's bytes, in any letter case and in both widths of
// characters a Word 97 file stores its text in.
#include "office/IncludedContent.h"

#include <gtest/gtest.h>

namespace tarnwick::office {
namespace {

std::string wide(std::string_view text) {
    std::string out;
    for (char c : text) out += std::string{c, '\0'};
    return out;
}

struct IncludeCase {
    const char* what;
    std::string bytes;
    std::string_view extension;
    const char* field;  // nullptr: accepted
};

class IncludedContentTest : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(IncludedContentTest, NamesTheField) {
    const auto reason = includedContent(GetParam().bytes, LegacyFormat{GetParam().extension, "filter"});
    if (!GetParam().field) {
        EXPECT_FALSE(reason) << *reason;
    } else {
        ASSERT_TRUE(reason);
        EXPECT_TRUE(reason->starts_with(std::string("The document has an ") + GetParam().field + " field")) << *reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IncludedContentTest,
    ::testing::Values(
        IncludeCase{"plainRtf", "{\\rtf1 The old mill\\par}", ".rtf", nullptr},
        IncludeCase{"picture", "{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"a.png\" \\\\d}}}", ".rtf",
                    "INCLUDEPICTURE"},
        IncludeCase{"lowerCase", "{\\rtf1 {\\field{\\*\\fldinst includetext \"a.doc\"}}}", ".rtf", "INCLUDETEXT"},
        IncludeCase{"narrowWord97", "\xD0\xCF\x11\xE0 ... INCLUDEPICTURE \"a.png\" ...", ".doc", "INCLUDEPICTURE"},
        IncludeCase{"wideWord97", "\xD0\xCF\x11\xE0" + wide(" IncludeText \"a.doc\" "), ".dot", "INCLUDETEXT"},
        // An OpenDocument text keeps links as links: its own settings keep them from loading.
        IncludeCase{"openDocument", "PK\x03\x04 INCLUDEPICTURE", ".odt", nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tarnwick::office
