// The reasons the core gives, as values: which reason a text is and its
// variable parts, for the texts the core really writes.
#include <gtest/gtest.h>

#include <set>

#include "base/Utf.h"
#include "office/LegacyContent.h"
#include "office/LegacyFormat.h"
#include "office/TextDifference.h"
#include "run/DocumentHold.h"
#include "run/FailureReasons.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/DocumentFile.h"

namespace tarnwick {
namespace {

using tarnwick::testing::TempFolder;

// A recognised reason reduced to plain values, its pattern key and the parts taken out of the
// text, so cases compare with EXPECT_EQ.
struct Described {
    std::string key;
    std::vector<std::u16string> parts;
};

// Empty when describeFailure recognises no reason; otherwise copies the key out of the pattern the
// reason points to.
std::optional<Described> described(std::u16string_view text) {
    const auto reason = describeFailure(text);
    if (!reason) return std::nullopt;
    return Described{std::string(reason->pattern->key), reason->parts};
}

std::string utf8(std::u16string_view s) {
    return text::toUtf8(std::u16string(s));
}

// Each case names the reason a whole text must be, with its parts in order, or an empty key where
// no reason may match. A known sentence with more after it matches nothing, and each recognised
// text must rebuild exactly through englishText.
TEST(FailureReasons, ATextIsTheMostParticularReasonThatMatchesItWhole) {
    struct Case {
        std::u16string text;
        std::string key;  // empty: no reason
        std::vector<std::u16string> parts;
    };
    // The two save failures differ only at the end: with the unchanged-document clause the text is
    // SaveBackFailed and its part is the error alone, while the text ending in a full stop is
    // NotSaved with the stop inside its part.
    const Case cases[] = {
        {u"The document is read-only", "ReadOnly", {}},
        // A general pattern with a part never takes a particular one's text.
        {u"The document is read-only (the file is immutable)", "ReadOnlyImmutable", {}},
        {u"The document could not be saved: No space left on device; the document was left unchanged",
         "SaveBackFailed",
         {u"No space left on device"}},
        {u"The document could not be saved: No space left on device.", "NotSaved", {u"No space left on device."}},
        {u"LibreOffice could not open the document: it is damaged or in a version LibreOffice cannot read "
         u"(LibreOffice's error 283)",
         "OfficeCannotOpenDetail",
         {u"it is damaged or in a version LibreOffice cannot read (LibreOffice's error 283)"}},
        {u"LibreOffice could not open the document", "OfficeCannotOpen", {}},
        // A name that holds the pattern's own words is still one part.
        {u"The document is open in another program by Ann (lock file /d/ (lock file x)/.~lock.a.docx#)",
         "OpenElsewhereBy",
         {u"Ann", u"/d/ (lock file x)/.~lock.a.docx#"}},
        {u"The document holds VBA macros, which converting it back to .doc would drop (allow the loss with the "
         u"option \"Allow Losses In Older Formats\" or --allow-round-trip-loss); the document was left unchanged",
         "WouldLose",
         {u"VBA macros", u".doc"}},
        {u"The document is read-only, and more", "", {}},
        {u"", "", {}},
        {u"Something the core will say one day", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.text));
        const auto got = described(c.text);
        if (c.key.empty()) {
            // The streamed key is evaluated only when the check fails, that is only when got holds
            // a value, so it is never read from an empty optional.
            EXPECT_FALSE(got.has_value()) << got->key;
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->key, c.key);
        EXPECT_EQ(got->parts, c.parts);
        EXPECT_EQ(englishText(*describeFailure(c.text)), c.text);
    }
}

// Each reason, its parts filled, is recognised as itself: no pattern hides
// another, and the English text comes back as it was.
TEST(FailureReasons, EveryReasonIsRecognisedAsItselfWithItsParts) {
    // Keys must be unique, since each key names one reason.
    std::set<std::string_view> keys;
    for (const ReasonPattern& pattern : failureReasonPatterns()) {
        SCOPED_TRACE(std::string(pattern.key));
        EXPECT_TRUE(keys.insert(pattern.key).second) << "key given twice";
        std::vector<std::u16string> parts;
        // Nine distinct parts, each set in single angle quotation marks, so any placeholder up to
        // %9 is filled with text unlike any pattern's own words.
        for (int n = 1; n <= 9; ++n)
            parts.push_back(u"\u2039part " + std::u16string(1, char16_t(u'0' + n)) + u"\u203a");
        // Filling a pattern's English and recognising the result must land on that same pattern,
        // which fails if a broader pattern swallows a narrower one's text.
        const std::u16string text = fillReasonParts(pattern.english, parts);
        const auto got = describeFailure(text);
        ASSERT_TRUE(got.has_value()) << utf8(text);
        EXPECT_EQ(got->pattern->key, pattern.key) << utf8(text);
        EXPECT_EQ(englishText(*got), text);
    }
}

TEST(FailureReasons, PartsFillInOnePassInAnyOrder) {
    // One pass: %2 becomes b and %1 becomes a%2, whose own %2 is not filled again; %3 has no part
    // and stays as written, and a % with no digit after it is left too.
    EXPECT_EQ(fillReasonParts(u"%2 then %1, %3 stays", {u"a%2", u"b"}), u"b then a%2, %3 stays");
    EXPECT_EQ(fillReasonParts(u"100%", {u"x"}), u"100%");
}

// The reasons as the core's own code writes them, not as this test spells them.
TEST(FailureReasons, TheCoresOwnTextsAreKnownReasons) {
    // Files made to fail each opening path: a path that does not exist, a name with an unknown
    // extension, and a .docx whose content is not a real package.
    TempFolder folder;
    const auto missing = folder.path() / "missing.docx";
    const auto unknown = folder.path() / "letter.xyz";
    tarnwick::testing::writeFile(unknown, "text");
    const auto damaged = folder.path() / "damaged.docx";
    tarnwick::testing::writeFile(damaged, "PK\x03\x04 not really a package");

    // Runs an opening call and returns its exception message as the reason text; a call that does
    // not throw gives (no failure), which matches no reason and so fails its case.
    auto engineText = [](auto&& open) -> std::u16string {
        try {
            open();
        } catch (const std::exception& e) {
            return text::fromUtf8(e.what());
        }
        return u"(no failure)";
    };
    // Each with its reason's key, or the start of the keys it may be.
    const struct {
        std::u16string text;
        std::string key;
    } cases[] = {
        {DocumentHold::take(text::fromUtf8(missing.string()), false).reason(), "NotOpened"},
        {engineText([&] { word::readDocumentFile(missing); }), "FileNotFound"},
        {engineText([&] { word::readDocumentFile(folder.path()); }), "PathIsFolder"},
        {engineText([&] { word::Document(unknown, u"", u""); }), "UnknownFormat"},
        {engineText([&] { word::Document(damaged, u"", u""); }), "Damaged"},
        {text::fromUtf8(*office::legacyContentMismatch("", *office::legacyFormatOf("a.doc"))), "EmptyFile"},
        {text::fromUtf8(*office::legacyContentMismatch("%PDF-1.4", *office::legacyFormatOf("a.doc"))),
         "FileIsOtherKindA"},
        {text::fromUtf8(
             *office::legacyContentMismatch("<html><body>x</body></html>", *office::legacyFormatOf("a.rtf"))),
         "FileIsOtherKindAn"},
        {text::fromUtf8(*office::firstDifference(u"The new mill opens", u"The new mall opens")), "DifferenceBecomes"},
        {text::fromUtf8(*office::firstDifference(u"The new mill opens", u"The new opens")), "Difference"},
        {text::fromUtf8(*office::firstDifference(u"mill", u"mall")), "DifferenceBecomesAtStart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.text));
        const auto got = described(c.text);
        ASSERT_TRUE(got.has_value());
        // A prefix is enough, so a case may give the start shared by the keys it could be.
        EXPECT_TRUE(got->key.starts_with(c.key)) << got->key;
    }
    // Where a text differs names the words as they stand.
    EXPECT_EQ(described(text::fromUtf8(*office::firstDifference(u"The new mill opens", u"The new mall opens")))->parts,
              (std::vector<std::u16string>{u"\"The new\"", u"\"mill\"", u"\"mall\""}));
}

}  // namespace
}  // namespace tarnwick
