// "Find all word forms": the lexicon (WordNet exceptions, inflection rules,
// word list), the ambiguity rule, replacement forms and case adaptation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FindTestHelpers.h"
#include "word/EngineError.h"
#include "word/find/WordFormLexicon.h"

namespace tarnwick::word::testing {
namespace {

using find::LexiconPaths;
using find::WordFormLexicon;

// Tests the "find all word forms" lexicon and matcher. The lexicon is read from WordNet exception
// and index files plus a word list, at the paths LexiconPaths::fromEnvironment gives. Tests that
// need the installed data skip through REQUIRE_LEXICON; lexiconInstalled probes only verb.exc and
// the word list. The MissingLexicon fixture writes a tiny lexicon to a temporary folder to test
// load and its errors apart from the shared instance. The process-wide instance loads once, so the
// missing-data compile error is tested in a death-test child.
bool lexiconInstalled() {
    auto p = LexiconPaths::fromEnvironment();
    return std::filesystem::exists(p.wordnetDir / "verb.exc") && std::filesystem::exists(p.wordList);
}

// Expands to a bare if whose GTEST_SKIP() returns from the enclosing test function, so it must be
// used as a statement at the top of a test body.
#define REQUIRE_LEXICON() \
    if (!lexiconInstalled()) GTEST_SKIP() << "WordNet (wordnet-base) or the word list (wamerican) is not installed"

// One row: the find word, the replacement, and the text before and after replaceAll in word-form
// mode.
struct ReplaceCase {
    const char* name;
    const char* find;
    const char* replace;
    const char* before;
    const char* after;
};

class WordFormReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(WordFormReplace, ReplacesEachFormWithTheSameForm) {
    REQUIRE_LEXICON();
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(replaceAll(c.find, wordForms(), c.replace, c.before), c.after);
}

// Worked rows: "Sat SITS Sitting" becomes "Stood STANDS Standing", with a leading capital copied
// and all-capitals kept. "children" becomes "quickly" because "quickly" has no plural form, so the
// typed text is used. "xyzzyqs" stays because an unknown word matches only itself. "sat down"
// stays because a multi-word find is a plain whole-word search.
const ReplaceCase kReplaceCases[] = {
    {"SitStand", "sit", "stand", "sit, sits, sat, sitting", "stand, stands, stood, standing"},
    {"CaseAdaptation", "sit", "stand", "Sat SITS Sitting", "Stood STANDS Standing"},
    {"TypedCapitalsCarryOver", "sit", "Stand", "sat", "Stood"},
    {"IrregularPlural", "child", "person", "a child, two children", "a person, two people"},
    {"Comparatives", "good", "bad", "good, better, best", "bad, worse, worst"},
    {"IrregularToRegularVerb", "go", "walk", "go goes went gone going", "walk walks walked walked walking"},
    {"ParticipleEqualToTheBase", "go", "come", "went, has gone", "came, has come"},
    {"PastEndingInN", "begin", "run", "began, has begun", "ran, has run"},
    {"PastAndParticipleKeptApart", "sing", "ring", "sang, has sung", "rang, has rung"},
    {"RegularDoubling", "stop", "hop", "stops stopped stopping", "hops hopped hopping"},
    {"EDroppingAndIes", "hope", "try", "hopes hoped hoping", "tries tried trying"},
    {"WholeWordsOnly", "sit", "stand", "sitter babysit sits", "sitter babysit stands"},
    {"NoFormForTheSlotGivesTypedText", "child", "quickly", "children", "quickly"},
    {"MultiWordReplacementAsTyped", "sit", "stand up", "sat", "stand up"},
    {"InflectedFindWordStandsForItsBase", "leaves", "arrive", "He leaves; she left.", "He arrives; she arrived."},
    {"ABaseFormIsItsOwnLexeme", "saw", "cut", "I saw the saws, I see", "I cut the cuts, I see"},
    {"SeeFindsSaw", "see", "watch", "see, saw, seen", "watch, watched, watched"},
    {"UnknownWordFindsItself", "xyzzyq", "plugh", "xyzzyq Xyzzyq xyzzyqs", "plugh Plugh xyzzyqs"},
    {"MultiWordFindIsWholeWordSearch", "sit down", "stand up", "Sit down, sat down, sit downs",
     "Stand up, sat down, sit downs"},
};

INSTANTIATE_TEST_SUITE_P(Table, WordFormReplace, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// slotsOf returns a bit mask indexed by slots such as find::kVerbPast, and 0 means no form.
// "seed", "singed" and "visitted" have no slot, though a suffix rule could build them. For "burn",
// the irregular "burnt" is listed first while "burned" still holds the past slot.
TEST(WordFormLexicon, GeneratedFormsMustBeRealWords) {
    REQUIRE_LEXICON();
    const auto& lex = WordFormLexicon::instance();
    auto see = lex.lexemeOf("see");
    // "seed" is see + d, but a word of its own: not a form of "see".
    EXPECT_EQ(see.slotsOf("seed"), 0);
    EXPECT_NE(see.slotsOf("saw") & (1 << find::kVerbPast), 0);
    EXPECT_NE(see.slotsOf("seen") & (1 << find::kVerbPastParticiple), 0);
    auto sing = lex.lexemeOf("sing");
    EXPECT_EQ(sing.slotsOf("singed"), 0);  // the past of "singe"
    auto open = lex.lexemeOf("visit");
    EXPECT_NE(open.slotsOf("visited"), 0);
    EXPECT_EQ(open.slotsOf("visitted"), 0);
    // A regular past beside the irregular one is kept when it is no other word.
    auto burn = lex.lexemeOf("burn");
    EXPECT_NE(burn.slotsOf("burned") & (1 << find::kVerbPast), 0);
    EXPECT_EQ(burn.forms[find::kVerbPast].front(), "burnt");
}

// Resolution order shown here: a word that is a base form keeps itself, verb readings win over
// noun ones, and an unknown word gives an empty lexeme.
TEST(WordFormLexicon, AmbiguousFormsFollowOneRule) {
    REQUIRE_LEXICON();
    const auto& lex = WordFormLexicon::instance();
    EXPECT_EQ(lex.lexemeOf("saw").base, "saw");         // a base form itself
    EXPECT_EQ(lex.lexemeOf("leaves").base, "leave");    // verb before noun ("leaf")
    EXPECT_EQ(lex.lexemeOf("children").base, "child");  // only a noun form
    EXPECT_EQ(lex.lexemeOf("went").base, "go");
    EXPECT_TRUE(lex.lexemeOf("qqqzzz").empty());
}

// Comparing addresses shows that instance() returns one shared object and does not reload.
TEST(WordFormLexicon, LoadedOnceAndShared) {
    REQUIRE_LEXICON();
    EXPECT_EQ(&WordFormLexicon::instance(), &WordFormLexicon::instance());
}

// The folder name joins the run's random seed and the test name, so tests and repeated runs do not
// share a folder, and remove_all clears leftovers first. Each part of speech gets an exception
// file mapping "xs" to "x" and an index file whose first line is space-indented before the entry
// for "x". The word list holds "x" and "xs".
class MissingLexicon : public ::testing::Test {
protected:
    void SetUp() override {
        mDir = std::filesystem::temp_directory_path() /
               ("tarnwick-lexicon-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(mDir);
        std::filesystem::create_directories(mDir / "wordnet");
        for (const char* pos : {"noun", "verb", "adj", "adv"}) {
            std::ofstream(mDir / "wordnet" / (std::string(pos) + ".exc")) << "xs x\n";
            std::ofstream(mDir / "wordnet" / (std::string("index.") + pos)) << "  licence\nx n 1\n";
        }
        std::ofstream(mDir / "words") << "x\nxs\n";
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }
    // The braces fill LexiconPaths in order: WordNet folder first, word list second.
    LexiconPaths paths() const { return {mDir / "wordnet", mDir / "words"}; }
    std::filesystem::path mDir;
};

// load builds a separate lexicon from the fixture files without touching instance(). "xs" resolves
// to base "x" through the exception line "xs x".
TEST_F(MissingLexicon, SmallCompleteLexiconLoads) {
    auto lex = WordFormLexicon::load(paths());
    EXPECT_EQ(lex.lexemeOf("xs").base, "x");
}

// Removing one exception file must make load fail with kErrLexicon, and the message must name the
// missing file.
TEST_F(MissingLexicon, MissingExceptionListIsAClearError) {
    std::filesystem::remove(mDir / "wordnet" / "verb.exc");
    try {
        WordFormLexicon::load(paths());
        FAIL() << "loaded";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), kErrLexicon);
        EXPECT_NE(std::string(e.what()).find("verb.exc"), std::string::npos) << e.what();
    }
}

// Only the word-list path is changed, so the failure and its message come from that list alone.
TEST_F(MissingLexicon, MissingWordListIsAClearError) {
    auto p = paths();
    p.wordList = mDir / "no-such-list";
    try {
        WordFormLexicon::load(p);
        FAIL() << "loaded";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), kErrLexicon);
        EXPECT_NE(std::string(e.what()).find("no-such-list"), std::string::npos) << e.what();
    }
}

// Truncating the list to zero bytes must make load throw instead of building a lexicon with no
// words.
TEST_F(MissingLexicon, EmptyWordListIsAClearError) {
    std::ofstream(mDir / "words", std::ios::trunc).flush();
    EXPECT_THROW(WordFormLexicon::load(paths()), EngineError);
}

// The process-wide lexicon is loaded once, so this runs in a fresh process
// (the death-test child re-runs only this test) with the data folder moved.
TEST(WordFormMatcherDeathTest, MissingLexiconFailsTheCompileWithALexiconError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 3 only when compile throws kErrLexicon naming the bogus folder. It
    // exits with 2 for any other EngineError and with 1 if compile succeeds, so only 3 passes.
    EXPECT_EXIT(
        {
            setenv("TARNWICK_WORDNET_DIR", "/nonexistent/tarnwick-wordnet", 1);
            int code = 1;
            try {
                // setenv runs before this first compile in the child, so the lexicon load inside
                // it reads the nonexistent folder.
                Matcher::compile(u"sit", wordForms());
            } catch (const EngineError& e) {
                code = e.number() == kErrLexicon && std::string(e.what()).find("tarnwick-wordnet") != std::string::npos
                           ? 3
                           : 2;
            }
            std::exit(code);
        },
        ::testing::ExitedWithCode(3), "");
}

// The window starts at index 4, inside "babysat". The "sat" there is part of a longer word and is
// skipped, so the hit is the standalone "sat" at 8, reported with a form slot of zero or more.
TEST(WordFormMatcher, WindowStartingInsideAWordSkipsIt) {
    REQUIRE_LEXICON();
    auto m = Matcher::compile(u"sit", wordForms());
    std::u16string text = u"babysat sat";
    auto found = m->find(text, 4, text.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 8u);
    EXPECT_GE(found->formSlot, 0);
}

}  // namespace
}  // namespace tarnwick::word::testing
