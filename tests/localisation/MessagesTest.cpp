/*
 * Tests how message texts are filled and shown. fillPlaceholders and replacePlaceholder put
 * arguments into text. LanguageMessages looks a number up in the fixture's Test.lng, prints the
 * filled text to its output stream and reads answers from an optional input stream.
 * RecordingMessages takes its place by logging calls and answering from a queue. The fixture sets
 * the same process-wide program folder and language file as the language file tests and restores
 * them afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/Application.h"
#include "base/Paths.h"
#include "localisation/LanguageMessages.h"
#include "localisation/Placeholders.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

// args are positional: index 0 fills %s, 1 fills %d, 2 fills %d1 and 3 fills %d2, so {u"", u"7",
// u"8"} turns "%d of %d1" into "7 of 8"; an index past the end leaves its placeholder as written.
struct FillCase {
    const char* name;
    const char16_t* text;
    std::vector<std::u16string> args;
    const char16_t* expected;
};

class FillPlaceholders : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillPlaceholders, ReplacesEveryOccurrencePlainly) {
    EXPECT_EQ(fillPlaceholders(GetParam().text, GetParam().args), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillPlaceholders,
    ::testing::Values(
        FillCase{"path_twice", u"%s and again %s", {u"/a/b.docx"}, u"/a/b.docx and again /a/b.docx"},
        FillCase{"no_placeholder", u"Nothing to fill", {u"x"}, u"Nothing to fill"},
        FillCase{
            "two_numbers_and_path", u"Document %d1 of %d2: %s", {u"/x", u"", u"3", u"10"}, u"Document 3 of 10: /x"},
        FillCase{
            "numbers_in_other_order", u"%d2 documents, %d1 changed", {u"", u"", u"4", u"9"}, u"9 documents, 4 changed"},
        // A translation that leaves out the path still gets its numbers right.
        FillCase{"translation_without_path", u"Dokument %d1 von %d2", {u"/x", u"", u"3", u"10"}, u"Dokument 3 von 10"},
        FillCase{"translation_reordered", u"%s: %d2 / %d1", {u"/x", u"", u"3", u"10"}, u"/x: 10 / 3"},
        FillCase{"count_beside_numbers", u"%d of %d1", {u"", u"7", u"8"}, u"7 of 8"},
        FillCase{"percent_at_the_end", u"50%", {u"x"}, u"50%"},
        FillCase{"printf_codes_are_not_processed", u"100% %x %s", {u"p"}, u"100% %x p"},
        FillCase{"value_holding_a_placeholder", u"%s / %d", {u"%d%s", u"5"}, u"%d%s / 5"},
        FillCase{"missing_argument_leaves_it", u"%s %d", {u"only"}, u"only %d"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike fillPlaceholders, a plain replacement of %d also hits the start of %d1, giving "01 0";
// replacing a with aa gives six a's, so inserted text is not searched again.
TEST(ReplacePlaceholder, IsPlainTextReplacement) {
    EXPECT_EQ(replacePlaceholder(u"Stop %d", u"%d", u"0"), u"Stop 0");
    EXPECT_EQ(replacePlaceholder(u"%d1 %d", u"%d", u"0"), u"01 0");  // plain, as written
    EXPECT_EQ(replacePlaceholder(u"aaa", u"a", u"aa"), u"aaaaaa");
}

class LanguageMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setProgramFolder(mProgram.path());
        gLanguageFile = "Test.lng";
        testing::writeFile(mProgram / "Languages" / "Test.lng",
                           "[global msg]\n1010=The file \"%s\" does not exist (%s).\n1001=Start now?\n"
                           "1004=Save changes?\n[global str]\n1019=Word failed\n");
    }
    void TearDown() override {
        setProgramFolder({});
        gLanguageFile = "English.lng";
    }
    testing::TempFolder mProgram;
};

// One argument fills both %s in 1010, 1019 is found under [global str], and each message and
// notice ends in a newline.
TEST_F(LanguageMessagesTest, PrintsTheFilledTextOfTheNumber) {
    std::ostringstream out;
    LanguageMessages messages(out);
    EXPECT_EQ(messages.message(1010, Buttons::Ok, {u"/tmp/a.docx"}), Answer::Ok);
    EXPECT_EQ(messages.message(1019, Buttons::Ok), Answer::Ok);
    messages.notice(u"space is not valid in bookmarks");
    EXPECT_EQ(out.str(),
              "The file \"/tmp/a.docx\" does not exist (/tmp/a.docx).\nWord failed\n"
              "space is not valid in bookmarks\n");
}

// With no input stream no question is asked: YesNo gives No and YesNoCancel gives Cancel.
TEST_F(LanguageMessagesTest, QuestionsWithoutInputChangeNothing) {
    std::ostringstream out;
    LanguageMessages messages(out);
    EXPECT_EQ(messages.message(1001, Buttons::YesNo), Answer::No);
    EXPECT_EQ(messages.message(1004, Buttons::YesNoCancel), Answer::Cancel);
}

// Lines are taken in order, one question at a time: "Yes" counts as yes with its capital and full
// spelling, "n" and "c" answer the next two, and the prompt adds [y/n] after the text.
TEST_F(LanguageMessagesTest, QuestionsAreAnsweredFromInput) {
    std::ostringstream out;
    std::istringstream in("maybe\nYes\nn\nc\n");
    LanguageMessages messages(out, &in);
    EXPECT_EQ(messages.message(1001, Buttons::YesNo), Answer::Yes);  // "maybe" asks again
    EXPECT_EQ(messages.message(1004, Buttons::YesNoCancel), Answer::No);
    EXPECT_EQ(messages.message(1004, Buttons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(messages.message(1001, Buttons::YesNo), Answer::No);  // input ended
    EXPECT_NE(out.str().find("Start now? [y/n] "), std::string::npos);
}

// The queued Yes therefore goes to the first question, and with the queue empty the three-button
// question gets Cancel; notices are kept apart from the numbered messages.
TEST(RecordingMessagesTest, RecordsAndAnswersFromTheQueue) {
    testing::RecordingMessages m;
    m.queueAnswer(Answer::Yes);
    EXPECT_EQ(m.message(1010, Buttons::Ok, {u"p"}), Answer::Ok);  // OK boxes take no answer
    EXPECT_EQ(m.message(1001, Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(m.message(1004, Buttons::YesNoCancel), Answer::Cancel);
    m.notice(u"fixed");
    EXPECT_EQ(m.numbers(), (std::vector<int>{1010, 1001, 1004}));
    EXPECT_EQ(m.shown()[0].args, std::vector<std::u16string>{u"p"});
    EXPECT_EQ(m.notices(), std::vector<std::u16string>{u"fixed"});
}

}  // namespace
}  // namespace tarnwick
