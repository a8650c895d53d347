// The quick scan for a find text's first character must land where a plain
// scan lands, and a normal search built on it must find what a character by
// character comparison finds.
#include "word/find/UnitSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "word/find/Matcher.h"
#include "word/find/NormalMatcher.h"
#include "word/find/TextScan.h"

namespace tarnwick::word::find {
namespace {

// Letters, their other cases, the units beyond ASCII that fold onto ASCII
// letters (Kelvin sign, long s), a surrogate pair's halves and separators.
const std::u16string kAlphabet = u"aAkKsSbB\u212A\u017F\u00E5\u00C5\u212B \t\r\U0001F600x";
// kAlphabet ends with a surrogate pair followed by "x", so the unit two from the end is the pair's
// low half.
const char16_t kLowSurrogate = kAlphabet[kAlphabet.size() - 2];

// Units are picked one at a time, so a text may split the surrogate pair and hold lone halves,
// which findAnyUnit must treat like any other unit.
std::u16string randomText(std::mt19937& rng, size_t length) {
    std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
    std::u16string s;
    for (size_t i = 0; i < length; ++i) s += kAlphabet[pick(rng)];
    return s;
}

TEST(UnitSearch, LandsWhereAPlainScanLands) {
    std::mt19937 rng(7);
    // Unit sets of one to four entries, one of them a lone low surrogate. Each is searched from
    // every start position, including the end of the text.
    const std::u16string wanted[] = {u"k", u"kK\u212A", u"sS\u017F", u"a A\r", std::u16string(1, kLowSurrogate)};
    for (int round = 0; round < 2000; ++round) {
        const std::u16string text = randomText(rng, rng() % 40);
        const std::u16string& units = wanted[static_cast<size_t>(round) % std::size(wanted)];
        for (size_t from = 0; from <= text.size(); ++from) {
            const char16_t* stop = text.data() + text.size();
            const char16_t* plain = text.data() + from;
            while (plain < stop && units.find(*plain) == std::u16string::npos) ++plain;
            // findAnyUnit must return the first position in [from, stop) that holds any listed
            // unit, or stop when none does, just as the plain loop does.
            ASSERT_EQ(findAnyUnit(text.data() + from, stop, units), plain) << round << " " << from;
        }
    }
}

TEST(UnitSearch, FoldVariantsAreExactlyTheUnitsTheTableFolds) {
    const char16_t* fold = foldUnitTable();
    for (char16_t f = 0; f < 0x80; ++f) {
        std::u16string all;
        for (char32_t u = 0; u < 0x10000; ++u)
            if (fold[u] == f) all += static_cast<char16_t>(u);
        const std::u16string_view variants = unitsFoldingTo(f);
        // An ASCII target with at most kMaxSearchUnits variants lists them all in unit order. A
        // target with more gets an empty list.
        if (all.size() <= kMaxSearchUnits) {
            EXPECT_EQ(std::u16string(variants), all) << static_cast<int>(f);
        } else {
            EXPECT_TRUE(variants.empty()) << static_cast<int>(f);
        }
    }
    EXPECT_EQ(std::u16string(unitsFoldingTo(u'k')), u"Kk\u212A");
    EXPECT_EQ(std::u16string(unitsFoldingTo(u's')), u"Ss\u017F");
    EXPECT_TRUE(unitsFoldingTo(u'\u00E5').empty());  // beyond ASCII: the table scan
}

// Every match, left to right, found by folding and comparing at each code point.
std::vector<std::pair<size_t, size_t>> byComparison(std::u16string_view needle, std::u16string_view text,
                                                    bool matchCase, bool wholeWord) {
    // Without match case both sides go through foldText. Folding keeps UTF-16 length, so a match
    // in the folded slice has the same length in the text.
    auto fold = [&](std::u16string_view s) { return matchCase ? std::u16string(s) : foldText(s); };
    const std::u16string want = fold(needle);
    std::vector<std::pair<size_t, size_t>> found;
    for (size_t pos = 0; pos < text.size();) {
        size_t step = 0;
        // codePointAt sets step to the unit count of the code point at pos, so a failed position
        // skips a whole surrogate pair rather than landing inside it.
        codePointAt(text, pos, text.size(), step);
        if (pos + want.size() <= text.size() && fold(text.substr(pos, want.size())) == want &&
            (!wholeWord || isWholeWordMatch(text, pos, pos + want.size()))) {
            found.emplace_back(pos, want.size());
            // After a match the scan jumps past it, so, like findAll, the reference never reports
            // overlapping matches.
            pos += want.size();
            continue;
        }
        pos += step;
    }
    return found;
}

TEST(UnitSearch, NormalSearchFindsWhatAComparisonFinds) {
    std::mt19937 rng(11);
    const std::u16string needles[] = {u"k", u"Ks", u"\u212Aa", u"sk", u"\u00E5a", u"A\u00C5", u"xx", u"\U0001F600"};
    for (int round = 0; round < 3000; ++round) {
        const std::u16string text = randomText(rng, rng() % 60);
        const std::u16string& needle = needles[static_cast<size_t>(round) % std::size(needles)];
        // Match case flips every 8 rounds and whole word every 16, so all 8 needles meet all four
        // combinations of the two options.
        const bool matchCase = (round / 8) % 2;
        const bool wholeWord = (round / 16) % 2;
        NormalMatcher m(needle, matchCase, wholeWord);
        std::vector<std::pair<size_t, size_t>> found;
        size_t pos = 0;
        while (auto hit = m.find(text, pos, text.size())) {
            found.emplace_back(hit->start, hit->length);
            pos = hit->start + hit->length;
        }
        // Positions and lengths must both agree with the reference, and the round is printed on
        // failure.
        ASSERT_EQ(found, byComparison(needle, text, matchCase, wholeWord)) << round;
    }
}

}  // namespace
}  // namespace tarnwick::word::find
