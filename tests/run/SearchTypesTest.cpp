// The matchers behind the real document surface: SearchAndReplace11 over a
// plain-text document, for the search types that only this folder provides.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/Utf.h"
#include "model/Entry.h"
#include "run/WordConnector.h"
#include "word/Document.h"
#include "word/Range.h"
#include "word/find/WordFormLexicon.h"
#include "word/story/Story.h"

namespace tarnwick::word::testing {
namespace {

// Like FindCase, but without match-case or whole-word flags. The text is the single line written
// to a plain-text file.
struct Case {
    const char* name;
    const char* searchType;
    const char* text;  // one line, as written to the file
    const char* find;
    const char* replace;
    bool firstOnly;
    bool searchOnly;
    int count;
    const char* after;  // the story text afterwards
};

class EndToEnd : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // The folder name joins the case name and the run's random seed, so each case gets its own
        // folder. TearDown removes it with everything inside.
        mDir = std::filesystem::temp_directory_path() /
               ("tarnwick-find-e2e-" + std::string(GetParam().name) + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(mDir);
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }
    std::filesystem::path mDir;
};

TEST_P(EndToEnd, CountsAndReplaces) {
    const Case& c = GetParam();
    // Word-form rows need WordNet's verb.exc and a word list, both located through
    // LexiconPaths::fromEnvironment. Without them the row is skipped rather than failed. Only this
    // exact spelling of the search type is checked.
    if (std::string(c.searchType) == "Find All Word Form") {
        auto p = find::LexiconPaths::fromEnvironment();
        if (!std::filesystem::exists(p.wordnetDir / "verb.exc") || !std::filesystem::exists(p.wordList)) {
            GTEST_SKIP() << "WordNet (wordnet-base) or the word list (wamerican) is not installed";
        }
    }
    auto path = mDir / "d.txt";
    // The line is written with a trailing newline. The Document reads it back as one paragraph
    // ending in \r, as every `after` value shows.
    std::ofstream(path, std::ios::binary) << c.text << "\n";
    Document doc(path, u"", u"");
    Entry e;
    e.SearchType = text::u16(c.searchType);
    e.FindWhat = text::u16(c.find);
    e.ReplaceWith = text::u16(c.replace);
    e.ReplaceFirstOnly = c.firstOnly;
    WordConnector connector;
    Range r = doc.Range();
    EXPECT_EQ(connector.SearchAndReplace11(r, e, c.searchOnly ? RunMode::SearchOnly : RunMode::Replace), c.count);
    EXPECT_EQ(text::toUtf8(doc.mainStory().text()), c.after);
}

// Sounds-like: "smith" matches Smyth, Smith and SMYTHE but not Smithson, and each replacement
// takes the case of the word it replaces ("JONES"). Word forms: "sit" to "stand" maps sat to
// stood, sits to stands and Sitting to Standing. "child" maps children to people. "goodness" is
// not counted as a form of "good".
const Case kCases[] = {
    {"SoundsLikeReplaceAll", "Sound Like", "Smyth, Smith and SMYTHE met Smithson", "smith", "jones", false, false, 3,
     "Jones, Jones and JONES met Smithson\r"},
    {"SoundsLikeSearchOnly", "Sound Like", "fun funny fan refund", "fun", "x", true, true, 3, "fun funny fan refund\r"},
    {"SoundsLikeFirstOnly", "Sound Like", "there their", "there", "here", true, false, 1, "here their\r"},
    {"SoundsLikeMultiWord", "Sound Like", "Jon Smyth and Jon, Smith", "John Smith", "J. S.", false, false, 1,
     "J. S. and Jon, Smith\r"},
    {"WordFormsReplaceAll", "Find All Word Form", "He sat; she sits. Sitting is fine.", "sit", "stand", false, false, 3,
     "He stood; she stands. Standing is fine.\r"},
    {"WordFormsNouns", "Find All Word Form", "One child, two children.", "child", "person", false, false, 2,
     "One person, two people.\r"},
    {"WordFormsSearchOnly", "Find All Word Form", "good better best goodness", "good", "bad", false, true, 3,
     "good better best goodness\r"},
};

INSTANTIATE_TEST_SUITE_P(Table, EndToEnd, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::word::testing
