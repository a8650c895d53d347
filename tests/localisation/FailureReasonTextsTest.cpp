// Every reason the core can give has its text in each shipped language file,
// with the same variable parts, and English says it as the core does.
#include <gtest/gtest.h>

#include <set>

#include "base/Utf.h"
#include "localisation/LanguageFile.h"
#include "run/FailureReasons.h"

namespace tarnwick {
namespace {

const std::filesystem::path kFolder = std::filesystem::path(TARNWICK_SOURCE_DIR) / "languages";

// The parts a text holds: the numbers of its %1 … %9.
std::set<char16_t> partsOf(std::u16string_view text) {
    std::set<char16_t> parts;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9') parts.insert(text[i + 1]);
    return parts;
}

TEST(FailureReasonTexts, EveryReasonHasItsTextInEachShippedFile) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(kFolder))
        if (e.path().extension() == ".lng") files.push_back(e.path());
    ASSERT_GE(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        for (const ReasonPattern& pattern : failureReasonPatterns()) {
            const std::u16string value =
                readProfileString(file, u"FailureReasons", text::fromUtf8(std::string(pattern.key)));
            if (value.empty()) {
                ADD_FAILURE() << "no [FailureReasons] " << pattern.key;
                continue;
            }
            EXPECT_EQ(partsOf(value), partsOf(pattern.english)) << pattern.key;
            if (file.filename() == "English.lng") {
                EXPECT_EQ(value, pattern.english) << pattern.key << ": English says it as the core does";
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
