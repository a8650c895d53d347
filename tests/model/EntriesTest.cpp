/*
 * Exercises the Entries list of search-and-replace rows and the clsCounts counters. Rows are added
 * three ways: from fields, from a copied Entry, or from a serialized record. They are found or
 * removed by 1-based position or by key, and keys compare without regard to case. The fixture
 * points the program folder at a fresh temporary folder before each test and clears it after, so
 * log() sees only the Errors.Log lines that test wrote. Records come from GetItemClip and are read
 * back through PropertyBag::fromContents or AddItemFromByteArray. AddItemFromByteArray takes the
 * key from its argument, not from the record.
 */
#include <gtest/gtest.h>

#include <array>

#include "base/ErrorLog.h"
#include "base/Paths.h"
#include "model/Entries.h"
#include "model/PropertyBag.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// Every test writes its log lines into a folder of its own.
class EntriesTest : public ::testing::Test {
protected:
    // Redirects the program folder to this test's temporary folder, so each test starts with no
    // log of its own.
    void SetUp() override { setProgramFolder(mFolder.path()); }
    // Clears the setting so it does not outlive this test's folder.
    void TearDown() override { setProgramFolder({}); }
    // Returns the whole log text; tests search it for message fragments or require it to be empty.
    std::string log() const { return testing::readFile(mFolder / "Errors.Log"); }

    // Varies only the key and find text; every other value is fixed, with just one Boolean set,
    // which the record test shows lands in Body. Returns nullptr when Add refuses the row.
    Entry* add(Entries& list, const std::u16string& key, const std::u16string& find = u"find") {
        return list.Add(find, u"replace", u"Normal Search", false, false, false, false, true, false, false, false,
                        false, false, false, false, false, false, false, key);
    }

    // Lives as long as the fixture; SetUp and log() both take their paths from it.
    TempFolder mFolder;
};

TEST_F(EntriesTest, KeysDifferingOnlyInCaseClash) {
    Entries list;
    ASSERT_NE(add(list, u"Item-1"), nullptr);
    // A key differing only in case is refused: nullptr comes back, the count stays 1, and a line
    // naming procedure Add is logged.
    EXPECT_EQ(add(list, u"ITEM-1"), nullptr);
    EXPECT_EQ(list.Count(), 1);
    // Matches the fixed tail of the logged line, so a change to Add's error wording or the log
    // format breaks this check; the full log is printed on failure.
    EXPECT_NE(log().find(") in procedure Add at Line No. 10 of Class Module Entries- "), std::string::npos) << log();
    // Any casing finds the same object as position 1, while the stored key keeps the casing it was
    // added with.
    EXPECT_EQ(list.Item(u"item-1"), list.Item(1));
    EXPECT_EQ(list.Item(u"item-1")->Key, u"Item-1");

    Entry copy;
    copy.Key = u"iTeM-1";
    // AddByObject applies the same key check as Add, so a third casing is refused too.
    EXPECT_EQ(list.AddByObject(copy), nullptr);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(EntriesTest, ItemAndRemoveNeverFail) {
    Entries list;
    add(list, u"Item-1", u"a");
    add(list, u"", u"b");
    add(list, u"Item-3", u"c");
    // 0 and -1 lie below the 1-based range, 4 is one past the three rows, "Item-2" was never
    // added, and the empty string finds nothing even though one row has no key.
    for (const Entries::IndexOrKey& missing : {Entries::IndexOrKey{0}, Entries::IndexOrKey{-1}, Entries::IndexOrKey{4},
                                               Entries::IndexOrKey{u"Item-2"}, Entries::IndexOrKey{u""}}) {
        // A miss gives nullptr from Item, and Remove does nothing, so the count stays 3.
        EXPECT_EQ(list.Item(missing), nullptr);
        list.Remove(missing);
        EXPECT_EQ(list.Count(), 3);
    }
    // None of the five misses may write to the log.
    EXPECT_TRUE(log().empty());

    list.Remove(2);  // the unkeyed one, by position
    ASSERT_EQ(list.Count(), 2);
    // Positions close up after a removal, so the old third row "c" is now at 2.
    EXPECT_EQ(list.Item(2)->FindWhat, u"c");
    // Removal by key ignores case, as lookup does.
    list.Remove(u"ITEM-1");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(1)->FindWhat, u"c");
    // A removed key is free again.
    EXPECT_NE(add(list, u"item-1"), nullptr);
}

TEST_F(EntriesTest, EnumerationKeepsInsertionOrder) {
    Entries list;
    // Unkeyed rows are enumerated like keyed ones.
    for (const auto* f : {u"1", u"2", u"3"}) add(list, u"", f);
    std::u16string seen;
    for (const auto& e : list) seen += e->FindWhat;
    EXPECT_EQ(seen, u"123");
}

// AddByObject copies the search fields but starts the counters at zero; a source with no key gives
// an unkeyed row.
TEST_F(EntriesTest, AddByObjectCopiesFieldsButNotCounts) {
    Entries list;
    Entry source;
    source.FindWhat = u"x";
    source.DropdownChoices = true;
    source.counts().BodyCount = 12;
    Entry* copy = list.AddByObject(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Key, u"");
    EXPECT_EQ(copy->FindWhat, u"x");
    EXPECT_TRUE(copy->DropdownChoices);
    // The source had BodyCount 12; the copy starts from 0.
    EXPECT_EQ(copy->counts().BodyCount, 0);
    // An unkeyed row cannot be found by the empty string, only by position or enumeration.
    EXPECT_EQ(list.Item(u""), nullptr);
}

// A copy of a row (a run's worker, the window's run) holds its texts by
// sharing them; changing the original afterwards leaves the copy as it was.
TEST_F(EntriesTest, CopiesShareTheTextsAndKeepThemWhenTheOriginalChanges) {
    Entries list;
    Entry source;
    source.FindWhat = std::u16string(1000, u'f');
    source.ReplaceWith = u"r";
    Entry* copy = list.AddByObject(source);
    ASSERT_NE(copy, nullptr);
    // sharesWith shows the copy refers to the source's text storage rather than holding its own
    // characters.
    EXPECT_TRUE(copy->FindWhat.sharesWith(source.FindWhat));
    EXPECT_TRUE(copy->ReplaceWith.sharesWith(source.ReplaceWith));
    // Assigning to the source replaces its storage instead of writing into the shared one, so the
    // copy keeps its 1000 'f' characters.
    source.FindWhat = u"changed";
    EXPECT_EQ(copy->FindWhat, std::u16string(1000, u'f'));
}

// Counters are 32-bit: a range with more than 32,767 occurrences is counted.
TEST(clsCountsTest, CountersPassSixteenBitsAndClearTogether) {
    using Counter = int32_t clsCounts::*;
    // All twelve counters, as pointers to members, so one loop checks each; a counter added to
    // clsCounts is untested until listed here.
    constexpr std::array<Counter, 12> all = {&clsCounts::BodyCount,
                                             &clsCounts::HeaderCount,
                                             &clsCounts::FooterCount,
                                             &clsCounts::HyperlinkAddressCount,
                                             &clsCounts::SubDocumentCount,
                                             &clsCounts::ShapeTextCount,
                                             &clsCounts::InlineShapeTextCount,
                                             &clsCounts::BuiltinPropertyCount,
                                             &clsCounts::CustomPropertyCount,
                                             &clsCounts::BookMarkNameCount,
                                             &clsCounts::DropdownCount,
                                             &clsCounts::FieldCodesCount};
    clsCounts c;
    for (auto m : all) {
        // A fresh clsCounts starts every counter at zero.
        EXPECT_EQ(c.*m, 0);
        c.*m = 32767;
        c.*m += 1;
        // 32767 + 1 = 32768 would wrap on a 16-bit counter; here it must hold.
        EXPECT_EQ(c.*m, 32768);
        // Takes each counter to 132768, so ClearCounters is seen to reset values well past 16
        // bits.
        c.*m += 100000;
    }
    // One call must zero all twelve.
    c.ClearCounters();
    for (auto m : all) EXPECT_EQ(c.*m, 0);
}

// The nineteen values of the record, in their order.
const std::vector<std::string> kRecordNames = {"FindWhat",
                                               "ReplaceWith",
                                               "SearchType",
                                               "Body",
                                               "Header",
                                               "Footer",
                                               "InsideHyperlinkAddresses",
                                               "InsideSubDocuments",
                                               "ShapeTextBoxes",
                                               "InlineShapestextBoxes",
                                               "BuiltinProperties",
                                               "CustomProperties",
                                               "BookmarksName",
                                               "DropdownChoices",
                                               "MatchCase",
                                               "FindWholeWordOnly",
                                               "InsideFildCode",
                                               "ReplaceFirstOnly",
                                               "Key"};

using BoolField = bool Entry::*;
// The fifteen Booleans of Entry. They are not in record order; this list's index is the round-trip
// test's parameter.
const std::vector<BoolField> kBoolFields = {&Entry::MatchCase,
                                            &Entry::FindWholeWordOnly,
                                            &Entry::InsideFildCode,
                                            &Entry::ReplaceFirstOnly,
                                            &Entry::Body,
                                            &Entry::Header,
                                            &Entry::Footer,
                                            &Entry::InsideHyperlinkAddresses,
                                            &Entry::InsideSubDocuments,
                                            &Entry::ShapeTextBoxes,
                                            &Entry::InlineShapestextBoxes,
                                            &Entry::BuiltinProperties,
                                            &Entry::CustomProperties,
                                            &Entry::BookmarksName,
                                            &Entry::DropdownChoices};

// Compares every value except Key, which the round trip replaces, and the counters, which the
// record's names do not include.
void expectSameFields(const Entry& a, const Entry& b) {
    EXPECT_EQ(a.FindWhat, b.FindWhat);
    EXPECT_EQ(a.ReplaceWith, b.ReplaceWith);
    EXPECT_EQ(a.SearchType, b.SearchType);
    // The failure message gives the kBoolFields index, pointing at the one field that differs.
    for (size_t i = 0; i < kBoolFields.size(); ++i) EXPECT_EQ(a.*kBoolFields[i], b.*kBoolFields[i]) << "field " << i;
}

TEST_F(EntriesTest, RecordHoldsTheNineteenValuesInOrder) {
    Entries list;
    Entry* e = add(list, u"Item-7");
    PropertyBag::Value v;
    // GetItemClip produces a PropertyBag whose names, in stored order, must equal kRecordNames:
    // none extra, missing or moved.
    const auto read = PropertyBag::fromContents(e->GetItemClip());
    ASSERT_TRUE(read.ok());
    std::vector<std::string> names;
    for (const auto& p : read.bag->properties()) names.push_back(p.name);
    EXPECT_EQ(names, kRecordNames);
    // The record itself does carry the key, even though AddItemFromByteArray ignores it.
    EXPECT_EQ(read.bag->readText("Key"), u"Item-7");
    EXPECT_EQ(read.bag->readBoolean("Body"), true);
    EXPECT_EQ(read.bag->readText("SearchType"), u"Normal Search");
}

// Each Boolean alone, so that two swapped names cannot pass unnoticed.
class EntryRecordRoundTrip : public EntriesTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(EntryRecordRoundTrip, WrittenUnderOneKeyReadUnderAnother) {
    Entries source;
    // A non-ASCII letter and a character outside the BMP in the find text, plus a carriage return
    // in the replace text, must survive the record.
    Entry* e = add(source, u"Item-7", u"Grüße \U0001F600");
    e->ReplaceWith = u"with\rparagraph";
    e->SearchType = u"Use Wildcards";
    for (auto f : kBoolFields) e->*f = false;
    // Only the parameter's Boolean is true; parameter 15 is past the fifteen fields, so that
    // instance checks a record with all of them false.
    if (GetParam() < kBoolFields.size()) e->*kBoolFields[GetParam()] = true;

    Entries target;
    // If the record's key "Item-7" were used, it would clash with this row and the add would
    // return nullptr.
    add(target, u"Item-7");  // the record's own key must not be used
    Entry* back = target.AddItemFromByteArray(e->GetItemClip(), u"Item-1");
    ASSERT_NE(back, nullptr) << log();
    EXPECT_EQ(back->Key, u"Item-1");
    EXPECT_EQ(target.Item(u"item-1"), back);
    expectSameFields(*back, *e);

    // The same record with an empty key gives an unkeyed row; unkeyed rows never clash, so the
    // target holds three.
    Entry* unkeyed = target.AddItemFromByteArray(e->GetItemClip(), u"");
    ASSERT_NE(unkeyed, nullptr);
    EXPECT_EQ(unkeyed->Key, u"");
    EXPECT_EQ(target.Count(), 3);
}

// 0 to 15: one instance per Boolean plus one with none set.
INSTANTIATE_TEST_SUITE_P(EachBoolean, EntryRecordRoundTrip, ::testing::Range<size_t>(0, 16));

TEST_F(EntriesTest, RecordFailuresAddNothingAndAreLogged) {
    Entries list;
    Entry* first = add(list, u"Item-1");
    const auto record = first->GetItemClip();

    EXPECT_EQ(list.AddItemFromByteArray(record, u"ITEM-1"), nullptr);     // key in use
    EXPECT_EQ(list.AddItemFromByteArray({1, 2, 3}, u"Item-2"), nullptr);  // not a record
    auto cut = record;
    // Dropping the last byte leaves a record one byte short.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(list.AddItemFromByteArray(cut, u"Item-3"), nullptr);  // truncated
    PropertyBag wrongType;
    wrongType.writeInt32("Body", 1);
    // Body stored as int32 instead of Boolean is refused as well.
    EXPECT_EQ(list.AddItemFromByteArray(wrongType.Contents(), u"Item-4"), nullptr);
    // None of the four failures may add a row.
    EXPECT_EQ(list.Count(), 1);

    const std::string text = log();
    size_t lines = 0;
    // Each refusal must log exactly one line naming AddItemFromByteArray, four in all.
    for (size_t at = text.find("in procedure AddItemFromByteArray"); at != std::string::npos;
         at = text.find("in procedure AddItemFromByteArray", at + 1))
        ++lines;
    EXPECT_EQ(lines, 4u) << text;
    // At least one failure must be reported as error 380 carrying the bag reader's damaged-data
    // description.
    EXPECT_NE(text.find("Error 380 (Damaged data: length beyond the end of the data"), std::string::npos) << text;
}

// The allowance counts UTF-16 units (é one, an emoji two), not bytes, and a
// record that does not fit adds nothing and takes nothing off.
TEST_F(EntriesTest, ARecordBeyondItsTextAllowanceAddsNothing) {
    PropertyBag record;
    // Texts total 5 UTF-16 units: "é😀" is 3, "ab" 2 and the empty text 0.
    record.writeText("FindWhat", u"\u00e9\U0001F600");
    record.writeText("ReplaceWith", u"ab");
    record.writeText("SearchType", u"");
    Entries list;
    Entries::TextAllowance tight{4};
    // 5 exceeds 4, so the record is refused, exceeded is set, and left stays 4; nothing is taken
    // for texts read before the overflow.
    EXPECT_EQ(list.AddItemFromByteArray(record.Contents(), u"Item-1", &tight), nullptr);
    EXPECT_TRUE(tight.exceeded);
    EXPECT_EQ(tight.left, 4u);
    EXPECT_EQ(list.Count(), 0);
    Entries::TextAllowance enough{6};
    // With 6 units the 5 are deducted, leaving 1.
    Entry* e = list.AddItemFromByteArray(record.Contents(), u"Item-1", &enough);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(enough.exceeded);
    EXPECT_EQ(enough.left, 1u);
    EXPECT_EQ(e->FindWhat, u"\u00e9\U0001F600");
}

TEST_F(EntriesTest, RecordLackingNamesGivesDefaults) {
    PropertyBag partial;
    partial.writeText("FindWhat", u"only this");
    partial.writeBoolean("MatchCase", true);
    Entries list;
    // Absent names get empty text or false; the key still comes from the argument.
    Entry* e = list.AddItemFromByteArray(partial.Contents(), u"Item-1");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FindWhat, u"only this");
    EXPECT_TRUE(e->MatchCase);
    EXPECT_EQ(e->ReplaceWith, u"");
    EXPECT_FALSE(e->Body);
}

}  // namespace
}  // namespace tarnwick
