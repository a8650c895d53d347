// What a document holds that the round trip through LibreOffice would drop is
// found in the original's bytes, before anything is converted.
#include "office/RoundTripLoss.h"

#include <gtest/gtest.h>

#include <map>

#include "base/CompoundFile.h"
#include "support/Package.h"
#include "support/TempFolder.h"

namespace tarnwick::office {
namespace {

using testing::Parts;

// The text of the mimetype entry, which marks the package as an OpenDocument text.
constexpr std::string_view kOdtType = "application/vnd.oasis.opendocument.text";
const std::string kContent = "<office:document-content><office:body><office:text><text:p>old</text:p>";

// By default content closes the text and body opened in kContent; a case that passes its own
// content adds its markup before those closings.
std::string odt(Parts extra, const std::string& content = kContent + "</office:text></office:body>") {
    // mimetype comes first, then content.xml with its final closing tag; extra parts follow in the
    // given order.
    Parts parts{{"mimetype", std::string(kOdtType)}, {"content.xml", content + "</office:document-content>"}};
    parts.insert(parts.end(), extra.begin(), extra.end());
    // Entries are stored without compression.
    return testing::zipOf(parts, testing::Compression::Stored);
}

std::string compound(const std::vector<std::vector<std::string>>& streams) {
    std::vector<CompoundEntry> entries;
    // Each path, a list of names from the top down, becomes one entry whose content is "data".
    for (const auto& path : streams) entries.push_back({path, false, "data"});
    std::string bytes;
    // A write error throws with the writer's description instead of yielding bytes.
    if (auto error = writeCompoundFile(entries, bytes)) throw std::runtime_error(error->description);
    return bytes;
}

// A case: its name, the file's bytes, the extension the format is judged by, and the expected loss
// text.
struct LossCase {
    const char* what;
    std::string bytes;
    std::string_view extension;
    const char* loss;  // nullptr: nothing is lost
};

class RoundTripLossTest : public ::testing::TestWithParam<LossCase> {};

TEST_P(RoundTripLossTest, NamesWhatTheRoundTripWouldDrop) {
    const LossCase& c = GetParam();
    // Only the extension differs across cases; the filter name is the same for all.
    const auto loss = roundTripLoss(c.bytes, LegacyFormat{c.extension, "filter"});
    if (!c.loss) {
        // The message is built only when the check fails, that is when loss holds a value, so
        // *loss prints the loss that was not expected.
        EXPECT_FALSE(loss) << *loss;
    } else {
        // ASSERT stops the test before *loss is read when nothing was found.
        ASSERT_TRUE(loss);
        EXPECT_EQ(*loss, c.loss);
    }
}

// A .dot is checked for VBA like a .doc, and the rtf and damagedCompound cases must give no loss
// rather than an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTripLossTest,
    ::testing::Values(
        LossCase{"plainOdt", odt({}), ".odt", nullptr},
        LossCase{"basicModule", odt({{"Basic/Standard/Module1.xml", "<script:module/>"}}), ".odt", "Basic macros"},
        // LibreOffice writes the library lists of an empty library too.
        LossCase{"emptyBasicLibrary",
                 odt({{"Basic/script-lc.xml", "<library:libraries/>"},
                      {"Basic/Standard/script-lb.xml", "<library:library/>"}}),
                 ".odt", nullptr},
        LossCase{"pythonScript", odt({{"Scripts/python/run.py", "import os"}}), ".odt", "scripts"},
        LossCase{"eventBinding",
                 odt({}, kContent + "<office:event-listeners><script:event-listener script:language=\"ooo:script\" "
                                    "xlink:href=\"vnd.sun.star.script:Standard.M.Main?language=Basic\"/>"
                                    "</office:event-listeners></office:text></office:body>"),
                 ".odt", "macros bound to events or links"},
        LossCase{"linkedSection",
                 odt({}, kContent + "<text:section text:name=\"S1\"><text:section-source "
                                    "xlink:href=\"../other.odt\"/><text:p>shown</text:p></text:section>"
                                    "</office:text></office:body>"),
                 ".odt", "sections linked to other documents"},
        LossCase{"wordDocument", compound({{"WordDocument"}, {"1Table"}}), ".doc", nullptr},
        LossCase{"wordMacros", compound({{"WordDocument"}, {"Macros", "VBA", "dir"}, {"Macros", "PROJECT"}}), ".doc",
                 "VBA macros"},
        LossCase{"templateMacros", compound({{"WordDocument"}, {"Macros", "PROJECT"}}), ".dot", "VBA macros"},
        // A stream of that name deeper down is some embedded object's own.
        LossCase{"nestedMacros", compound({{"WordDocument"}, {"ObjectPool", "_1", "Macros"}}), ".doc", nullptr},
        LossCase{"damagedCompound", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "cut", ".doc", nullptr},
        LossCase{"rtf", "{\\rtf1 old}", ".rtf", nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// Documents of the shared archive that hold macros, and one that does not.
TEST(RoundTripLossCorpus, TheArchivesMacrosAreFound) {
    // The corpus folder comes from the build's TARNWICK_SHARED_DIR; without it the test is
    // skipped.
    const std::filesystem::path folder = std::filesystem::path(TARNWICK_SHARED_DIR) / "corpus/legacy/apache-tika";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    // nullopt means the document must show no loss.
    const std::map<std::string, std::optional<std::string>> expected{
        {"testODTMacro.odt", "Basic macros"},
        {"testWORD_macros.doc", "VBA macros"},
        {"testWORD_features.doc", std::nullopt},
    };
    for (const auto& [name, loss] : expected) {
        // The format is taken from the file's path; a file it does not recognize stops the test.
        const auto format = legacyFormatOf(folder / name);
        ASSERT_TRUE(format) << name;
        EXPECT_EQ(roundTripLoss(testing::readFile(folder / name), *format), loss) << name;
    }
}

}  // namespace
}  // namespace tarnwick::office
