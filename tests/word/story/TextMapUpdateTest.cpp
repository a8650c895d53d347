// After a replacement the story rebuilds only the blocks the edit touched and
// moves the rest of its map into place: the result must equal a fresh build
// of the edited XML, whatever the edit crossed and whether it was tracked.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/story/Revisions.h"
#include "word/story/Story.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::relationshipXml;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

// Runs and markers, a complex field whose result runs over two paragraphs, a
// section break, a table, a content control, a paragraph whose mark is a
// tracked deletion, block-level markers between paragraphs, and a run of two
// text elements side by side.
const char* kBody =
    "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Alpha </w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
    "<w:r><w:t>be</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"x\"/><w:r><w:t>ta</w:t><w:tab/><w:t>first</w:t>"
    "</w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"
    "<w:bookmarkStart w:id=\"2\" w:name=\"y\"/>"
    "<w:p><w:r><w:t>second middle</w:t></w:r></w:p>"
    "<w:bookmarkEnd w:id=\"2\"/>"
    "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> AUTHOR </w:instrText></w:r><w:r>"
    "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Ann</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>Author</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t xml:space=\"preserve\">"
    " after field</w:t></w:r></w:p>"
    "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>before break</w:t></w:r></w:p>"
    "<w:p><w:pPr><w:rPr><w:del w:id=\"7\" w:author=\"B\"/></w:rPr></w:pPr><w:r><w:t>gone mark</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>joined on</w:t></w:r></w:p>"
    "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell one</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>cell two</w:t></w:r>"
    "</w:p></w:tc></w:tr></w:tbl>"
    "<w:sdt><w:sdtPr/><w:sdtContent><w:p><w:r><w:t>control</w:t></w:r></w:p></w:sdtContent></w:sdt>"
    "<w:p><w:r><w:t>twin</w:t><w:t xml:space=\"preserve\"> texts</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>The end</w:t></w:r></w:p><w:sectPr/>";

struct UpdateCase {
    const char* name;
    std::vector<std::u16string> finds;  // each replaced, in order of the text
    std::u16string replacement;
};

const UpdateCase kCases[] = {
    {"InsideARun", {u"Alpha"}, u"Omega"},
    {"AcrossRunsAndMarkers", {u"beta"}, u"B"},
    {"DeletesAParagraphMark", {u"first\rsecond"}, u"joined"},
    {"InsertsParagraphs", {u"middle"}, u"mid\rdle\r"},
    {"InsideAFieldResultOverParagraphs", {u"Author"}, u"Bob"},
    {"AfterAFieldThatEnds", {u"after field"}, u"later"},
    {"BeforeASectionBreak", {u"before break"}, u""},
    {"BesideATrackedDeletedMark", {u"gone markjoined"}, u"kept"},
    {"InATableCell", {u"cell one"}, u"cell\r1"},
    {"InAContentControl", {u"control"}, u"ctl"},
    {"TheLastParagraph", {u"The end"}, u"Fin"},
    {"SeveralAtOnce", {u"Alpha", u"second", u"cell two", u"The end"}, u"x\ry"},
};

class TextMapUpdate : public ::testing::TestWithParam<std::tuple<UpdateCase, bool>> {};

std::string settingsPart(bool tracking) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings ") +
           testing::kWordNamespaces + ">" + (tracking ? "<w:trackRevisions/>" : "") + "</w:settings>";
}

// The story's map, as its accessors show it, equals a fresh build over the same XML.
void expectFreshBuild(Document& doc, Story& story) {
    Story fresh(StoryContext{&doc.revisions(), &doc.searchTimeBudget()}, StoryKind::Main, nullptr, story.root());
    ASSERT_EQ(story.text(), fresh.text());
    ASSERT_EQ(story.segments().size(), fresh.segments().size());
    for (size_t i = 0; i < fresh.segments().size(); ++i) {
        const Segment &a = story.segments()[i], &b = fresh.segments()[i];
        EXPECT_TRUE(a.start == b.start && a.length == b.length && a.kind == b.kind && a.node == b.node)
            << "segment " << i;
    }
    ASSERT_EQ(story.markers().size(), fresh.markers().size());
    for (size_t i = 0; i < fresh.markers().size(); ++i)
        EXPECT_TRUE(story.markers()[i].position == fresh.markers()[i].position &&
                    story.markers()[i].node == fresh.markers()[i].node)
            << "marker " << i;
    ASSERT_EQ(story.objects().size(), fresh.objects().size());
    for (size_t i = 0; i < fresh.objects().size(); ++i)
        EXPECT_TRUE(story.objects()[i].start == fresh.objects()[i].start &&
                    story.objects()[i].end == fresh.objects()[i].end &&
                    story.objects()[i].kind == fresh.objects()[i].kind)
            << "object " << i;
    // Splits and unmatchable characters, through the windows they make.
    auto end = static_cast<uint32_t>(fresh.length());
    EXPECT_EQ(story.windows(0, end), fresh.windows(0, end));
}

// The fixture's document, tracking changes or not.
struct Fixture {
    TempFolder dir;
    std::unique_ptr<Document> doc;
    explicit Fixture(bool tracking) {
        testing::Parts extra{{"word/settings.xml", settingsPart(tracking)}};
        writeFile(dir / "u.docx", zipOf(docxParts(kBody, relationshipXml({"rIdS", "settings", "settings.xml"}), extra,
                                                  testing::contentTypeOverride("word/settings.xml"))));
        doc = std::make_unique<Document>(dir / "u.docx", u"", u"");
        doc->revisions().setIdentity("Ann", "2026-01-02T03:04:05Z");
    }
};

TEST_P(TextMapUpdate, EqualsAFreshBuild) {
    const auto& [c, tracking] = GetParam();
    Fixture f(tracking);
    Document& doc = *f.doc;
    ASSERT_EQ(doc.revisions().tracking(), tracking);
    Story& story = doc.mainStory();
    std::vector<Story::Edit> edits;
    for (const std::u16string& find : c.finds) {
        size_t at = story.text().find(find);
        ASSERT_NE(at, std::u16string::npos) << "the fixture lacks a find text";
        edits.push_back({static_cast<int32_t>(at), static_cast<int32_t>(at + find.size()), c.replacement});
    }
    story.replaceMany(edits);
    expectFreshBuild(doc, story);
    // The updated map is the base of the next edit: an insertion at the very start.
    story.replace(0, 0, u"Z");
    expectFreshBuild(doc, story);
}

INSTANTIATE_TEST_SUITE_P(Edits, TextMapUpdate, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Tracked" : "Direct");
                         });

// A whole field that goes (^d), here one whose result runs over two
// paragraphs, leaves the map a fresh build would make.
TEST(TextMapUpdateWholeField, EqualsAFreshBuild) {
    for (bool tracking : {false, true}) {
        Fixture f(tracking);
        Story& story = f.doc->mainStory();
        const find::TextObject* field = nullptr;
        for (const auto& o : story.objects())
            if (o.kind == find::TextObject::Kind::Field) field = &o;
        ASSERT_NE(field, nullptr);
        story.replace(static_cast<int32_t>(field->start), static_cast<int32_t>(field->end), u"Bob", true);
        EXPECT_NE(story.text().find(u"Bob after field"), std::u16string::npos) << tracking;
        expectFreshBuild(*f.doc, story);
    }
}

// Random spans inside windows (as matches are), several per call, one after another.
TEST(TextMapUpdateRandom, EqualsAFreshBuildAfterEachEdit) {
    std::mt19937 rng(4711);
    const std::u16string pieces[] = {u"", u"q", u"Zed ", u"\t", u"a\rb", u"\r", u"\U0001F600"};
    for (bool tracking : {false, true}) {
        for (int round = 0; round < 20; ++round) {
            Fixture f(tracking);
            Story& story = f.doc->mainStory();
            for (int step = 0; step < 5; ++step) {
                auto windows = story.windows(0, static_cast<uint32_t>(story.length()));
                std::vector<Story::Edit> edits;
                int32_t last = 0;
                for (auto [a, b] : windows) {
                    if (rng() % 3 != 0 || static_cast<int32_t>(a) < last) continue;
                    uint32_t start = a + rng() % (b - a);
                    uint32_t end = start + rng() % (b - start + 1);
                    // A story's last paragraph mark stays; spans never split a surrogate pair.
                    end = std::min<uint32_t>(end, static_cast<uint32_t>(story.length()) - 1);
                    auto low = [&](uint32_t p) { return story.text()[p] >= 0xDC00 && story.text()[p] <= 0xDFFF; };
                    if (start >= end || low(start) || low(end)) continue;
                    edits.push_back({static_cast<int32_t>(start), static_cast<int32_t>(end), pieces[rng() % 7]});
                    last = static_cast<int32_t>(b);
                }
                if (edits.empty()) continue;
                story.replaceMany(edits);
                SCOPED_TRACE("tracking " + std::to_string(tracking) + " round " + std::to_string(round) + " step " +
                             std::to_string(step));
                expectFreshBuild(*f.doc, story);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

// The short way splices the story's text in place when every replacement so
// far lengthens it (moving the text from the back) or every one shortens it
// (from the front), and copies it otherwise; each way must leave the text
// and map a fresh build gives.
TEST(TextMapUpdate, ReplacementsThatLengthenShortenOrBothSpliceTheText) {
    struct Splice {
        const char* name;
        const char16_t* first;   // replaces "Alpha"
        const char16_t* second;  // replaces "middle"
        const char16_t* third;   // replaces "The"
    };
    const Splice cases[] = {
        {"AllLonger", u"Alphabet", u"middling", u"Thereafter"},
        {"AllShorter", u"A", u"mid", u""},
        {"LongerThenShorter", u"Alphabetical", u"m", u"T"},
        {"ShorterThenLonger", u"", u"middle of the road", u"They"},
        {"SameLength", u"alpha", u"MIDDLE", u"the"},
    };
    for (const Splice& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(false);
        Story& story = f.doc->mainStory();
        std::u16string expected = story.text();
        std::vector<Story::Edit> edits;
        for (auto [find, by] : {std::pair{u"Alpha", c.first}, {u"middle", c.second}, {u"The", c.third}}) {
            const auto at = static_cast<int32_t>(story.text().find(find));
            ASSERT_GE(at, 0);
            edits.push_back({at, at + static_cast<int32_t>(std::u16string_view(find).size()), by});
        }
        for (size_t i = edits.size(); i-- > 0;)
            expected.replace(static_cast<size_t>(edits[i].start), static_cast<size_t>(edits[i].end - edits[i].start),
                             edits[i].text);
        story.replaceMany(edits);
        EXPECT_EQ(story.text(), expected);
        expectFreshBuild(*f.doc, story);
    }
}

// A pass nothing reads again (a preview's last) leaves plain replacements
// inside one text element unmade, and makes every batch with any other: one
// that reaches over runs, makes a paragraph or is tracked.
TEST(TextMapUpdateUnread, OnlyTextChangesAreLeftUnmade) {
    struct Case {
        const char* name;
        bool tracking;
        std::vector<std::u16string> finds;
        std::u16string replacement;
        bool made;
    };
    const Case cases[] = {
        {"InsideElements", false, {u"Alpha", u"middle", u"cell two"}, u"Omega", false},
        {"OneReachesOverRuns", false, {u"Alpha", u"beta"}, u"B", true},
        {"OneMakesAParagraph", false, {u"middle"}, u"mid\rdle", true},
        {"Tracked", true, {u"Alpha"}, u"Omega", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.tracking);
        Story& story = f.doc->mainStory();
        const std::u16string before = story.text();
        std::vector<Story::Edit> edits;
        for (const std::u16string& find : c.finds) {
            const size_t at = story.text().find(find);
            ASSERT_NE(at, std::u16string::npos);
            edits.push_back({static_cast<int32_t>(at), static_cast<int32_t>(at + find.size()), c.replacement});
        }
        story.replaceMany(edits, true);
        EXPECT_EQ(story.text() != before, c.made);
    }
}

// Plain replacements inside one text element take a short way (the element's
// text rewritten, the map's later positions moved); in a batch that also holds
// general edits, the ones outside the blocks those touch still do. It must
// write exactly the XML the general edit writes and leave the map a fresh
// build gives, also for edits that empty a span or a whole element between
// them, add blanks that need xml:space, sit side by side in one element, or
// reach into the next piece of the story (a run, a tab, a paragraph mark).
TEST(TextMapUpdateRandom, TheShortWayWritesWhatTheGeneralEditWrites) {
    auto xmlOf = [](const Story& story) {
        std::ostringstream out;
        story.root().print(out, "", pugi::format_raw);
        return out.str();
    };
    const std::u16string pieces[] = {u"", u"q", u" Zed ", u"two  blanks", u"\U0001F600", u"&<>"};
    std::mt19937 rng(815);
    for (int round = 0; round < 40; ++round) {
        Fixture shortWay(false), generalWay(false);
        Story& a = shortWay.doc->mainStory();
        Story& b = generalWay.doc->mainStory();
        for (int step = 0; step < 6; ++step) {
            const std::u16string& text = a.text();
            auto low = [&](uint32_t p) { return p < text.size() && text[p] >= 0xDC00 && text[p] <= 0xDFFF; };
            std::vector<Story::Edit> edits;
            auto add = [&](uint32_t start, uint32_t end, const std::u16string& by) {
                if (low(start) || low(end) || (!edits.empty() && static_cast<int32_t>(start) < edits.back().end))
                    return;
                edits.push_back({static_cast<int32_t>(start), static_cast<int32_t>(end), by});
            };
            const std::vector<Segment>& segs = a.segments();
            for (size_t g = 0; g < segs.size(); ++g) {
                const Segment& seg = segs[g];
                if (seg.kind != Segment::Kind::Text || seg.length == 0 || rng() % 2) continue;
                const uint32_t end = seg.start + seg.length;
                const uint32_t start = seg.start + rng() % seg.length;
                switch (rng() % 4) {
                    case 0:  // into the next piece
                        if (g + 1 < segs.size())
                            add(start, segs[g + 1].start + rng() % (segs[g + 1].length + 1), pieces[rng() % 6]);
                        break;
                    case 1: {  // two in one element, maybe side by side, the second maybe reaching on
                        const uint32_t mid = start + 1 + rng() % (end - start);
                        add(start, mid, pieces[rng() % 6]);
                        const bool on = g + 1 < segs.size() && rng() % 3 == 0;
                        if (mid < end)
                            add(mid + rng() % (end - mid),
                                on ? segs[g + 1].start + rng() % (segs[g + 1].length + 1) : end, pieces[rng() % 6]);
                        break;
                    }
                    case 2:  // the whole element emptied by two
                        if (seg.length >= 2) {
                            const uint32_t mid = seg.start + 1 + rng() % (seg.length - 1);
                            add(seg.start, mid, u"");
                            add(mid, end, u"");
                        }
                        break;
                    default:
                        add(start, start + 1 + rng() % (end - start), pieces[rng() % 6]);
                }
            }
            if (edits.empty()) continue;
            a.replaceMany(edits);
            Story::allowDirectEdits(false);
            b.replaceMany(edits);
            Story::allowDirectEdits(true);
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
            ASSERT_EQ(xmlOf(a), xmlOf(b));
            expectFreshBuild(*shortWay.doc, a);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace tarnwick::word::test
