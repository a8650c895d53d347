// The start-up check names what the engine is missing and how to get it.
#include <cstdlib>

#include "WindowFixture.h"
#include "gui/desktop/StartupCheck.h"

namespace tarnwick::gui::testing {
namespace {

class StartupCheckTest : public WindowFixture {
protected:
    // Unsets both lexicon variables so that a path chosen in one test cannot reach the next test,
    // which shares the same process environment.
    ~StartupCheckTest() override {
        ::unsetenv("TARNWICK_WORDNET_DIR");
        ::unsetenv("TARNWICK_WORDLIST");
    }
    // The final argument 1 makes setenv overwrite any value an earlier call left, so each test's
    // own paths win.
    void useLexicon(const std::filesystem::path& dir, const std::filesystem::path& list) {
        ::setenv("TARNWICK_WORDNET_DIR", dir.c_str(), 1);
        ::setenv("TARNWICK_WORDLIST", list.c_str(), 1);
    }
};

TEST_F(StartupCheckTest, NothingIsReportedWhenEverythingIsThere) {
    // Four exception files holding one line each, plus a one-word list, are enough for
    // missingPieces to report nothing.
    for (const char* f : {"verb.exc", "noun.exc", "adj.exc", "adv.exc"})
        tarnwick::testing::writeFile(path("wordnet") / f, "x y\n");
    tarnwick::testing::writeFile(path("words"), "word\n");
    useLexicon(path("wordnet"), path("words"));
    EXPECT_TRUE(missingPieces().isEmpty());
}

TEST_F(StartupCheckTest, EachMissingPieceIsNamedWithItsPackage) {
    useLexicon(path("no-wordnet"), path("no-words"));
    // Removing the Languages folder that the fixture filled makes a third piece missing, after the
    // two lexicon pieces, which come first.
    std::filesystem::remove_all(path("Languages"));
    const QStringList missing = missingPieces();
    ASSERT_EQ(missing.size(), 3);
    EXPECT_TRUE(missing[0].contains(QStringLiteral("wordnet-base")));
    EXPECT_TRUE(missing[1].contains(QStringLiteral("wamerican")));
    EXPECT_TRUE(missing[2].contains(QStringLiteral(".lng")));
    // The joined text must carry each reported line; the second line stands in for all of them.
    EXPECT_TRUE(missingPiecesText(missing).contains(missing[1]));
}

}  // namespace
}  // namespace tarnwick::gui::testing
