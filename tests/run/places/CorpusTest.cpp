// Every place of every corpus document: a search-only pass counts without
// failing, and replacing a word with itself leaves every place as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "PackageFixture.h"
#include "word/Range.h"
#include "word/objects/Bookmarks.h"
#include "word/objects/BuiltInDocumentProperties.h"
#include "word/objects/CustomDocumentProperties.h"
#include "word/objects/DocumentParts.h"
#include "word/objects/Fields.h"
#include "word/objects/FormFields.h"
#include "word/objects/Hyperlinks.h"
#include "word/story/Story.h"

namespace tarnwick::places_test {
namespace {

namespace fs = std::filesystem;

// Collects every Word package under the shared corpus folder, searched recursively. Extensions are
// compared in lower case, so ".DOCX" counts. An absent folder gives an empty list, which makes the
// test skip, and an iteration error simply ends the scan. The list is sorted so documents are
// visited in the same order on every run.
std::vector<fs::path> corpus() {
    std::vector<fs::path> files;
    fs::path root = fs::path(TARNWICK_SHARED_DIR) / "corpus" / "docx";
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
        auto ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (e.is_regular_file() && (ext == ".docx" || ext == ".docm" || ext == ".dotx" || ext == ".dotm"))
            files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The text of every place, as the passes see it.
std::vector<std::u16string> places(word::Document& doc) {
    using namespace word;
    // Each entry carries a prefix naming its kind of place, so a failed comparison shows which
    // place changed. The order is fixed, so the lists from two reads can be compared element by
    // element.
    std::vector<std::u16string> out;
    out.push_back(u"body:" + doc.Range().Text());
    for (StoryKind k : {StoryKind::Header, StoryKind::Footer, StoryKind::TextBox})
        for (Story* s : doc.stories(k)) out.push_back(u"story:" + s->text());
    Hyperlinks links(parts::main(doc), parts::relationshipsOf(doc, doc.mainPartName()));
    // These collections are indexed from 1 up to Count().
    for (int i = 1; i <= links.Count(); ++i) out.push_back(u"link:" + links.Address(i));
    BuiltInDocumentProperties builtIn(parts::packageRelated(doc, "/core-properties"),
                                      parts::packageRelated(doc, "/extended-properties"));
    for (int i = 1; i <= builtIn.Count(); ++i) {
        // A built-in property whose Value throws is left out of the list. It is left out the same
        // way on every read, so comparisons still hold.
        try {
            out.push_back(u"prop:" + builtIn.Value(i));
        } catch (const std::exception&) {
        }
    }
    CustomDocumentProperties custom(parts::packageRelated(doc, "/custom-properties"));
    for (int i = 1; i <= custom.Count(); ++i) out.push_back(u"custom:" + custom.Value(i));
    Bookmarks marks(parts::storyParts(doc));
    for (int i = 1; i <= marks.Count(); ++i) out.push_back(u"mark:" + marks.Name(i));
    FormFields forms(parts::main(doc));
    // Only form fields with a valid DropDown contribute their list entries.
    for (int i = 1; i <= forms.Count(); ++i)
        if (forms.DropDown(i).Valid())
            for (int j = 1; j <= forms.DropDown(i).ListEntries().Count(); ++j)
                out.push_back(u"entry:" + forms.DropDown(i).ListEntries().Name(j));
    Fields fields(parts::main(doc));
    for (int i = 1; i <= fields.Count(); ++i) out.push_back(u"code:" + fields.Item(i).codeText());
    return out;
}

// Runs every pass with the same Entry in a fixed order. FindReplaceCodes gets false here, unlike
// the later call with true that updates every field.
void allPlaces(WordConnector& c, Entry& e) {
    c.FindAndReplaceinbody(e);
    c.FindAndReplaceHeader(e);
    c.FindAndReplaceFooter(e);
    c.FindAndReplaceHyperLink(e);
    c.FindAndReplaceShape(e);
    c.FindAndReplaceInlineShapes(e);
    c.FindAndReplaceBuiltinProperties(e);
    c.FindAndReplaceCustomProperties(e);
    c.findReplaceBookMarkName(e);
    c.FindAndReplaceFormDropList(e);
    c.FindReplaceCodes(e, false);
}

TEST_F(PlacesTest, CorpusEveryPlaceSearchedAndReplacedWithItself) {
    auto files = corpus();
    if (files.empty()) GTEST_SKIP() << "the shared corpus is not present";
    int opened = 0, counted = 0, saved = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        // Each corpus file is copied to the fixture's tmp folder under a fixed name, so the corpus
        // itself is never written. Each document overwrites the previous copy.
        auto copy = tmp / ("c" + file.extension().string());
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        try {
            open(copy);
        } catch (const std::exception&) {
            continue;  // damaged or encrypted: the engine refuses it with a clear error
        }
        ++opened;
        std::vector<std::u16string> before;
        try {
            before = places(*doc);
        } catch (const std::exception&) {
            continue;  // a damaged part: nothing to compare
        }
        setMode(RunMode::SearchOnly);
        // Replacing "the" with itself, with case matched, must count occurrences without changing
        // any text.
        Entry& s = row({u"the", u"the"});
        s.MatchCase = true;
        allPlaces(connector, s);
        const auto& c = s.counts();
        // Only five counters are summed. Across the whole corpus this total must exceed 1000,
        // which shows the search actually found text.
        counted += c.BodyCount + c.HeaderCount + c.FooterCount + c.FieldCodesCount + c.ShapeTextCount;
        // A search-only pass must leave every place unchanged.
        EXPECT_EQ(places(*doc), before);

        setMode(RunMode::Replace);
        Entry& r = row({u"the", u"the"});
        r.MatchCase = true;
        allPlaces(connector, r);
        EXPECT_EQ(places(*doc), before);
        // What the passes wrote makes a package that reads back the same.
        if (!doc->ReadOnly()) {
            doc->Save();
            open(copy);
            EXPECT_EQ(places(*doc), before);
            ++saved;

            // Updating every field keeps the fields and makes a package that reads back.
            Entry& u = row({u"\u2603\u2603", u"x"});
            const int fieldCount = word::Fields(word::parts::main(*doc)).Count();
            connector.FindReplaceCodes(u, true);
            doc->Save();
            open(copy);
            EXPECT_EQ(word::Fields(word::parts::main(*doc)).Count(), fieldCount);
        }
        // The document is detached before it is destroyed, so the connector is not left pointing
        // at it.
        connector.setDocument(nullptr);
        doc.reset();
    }
    // The thresholds make sure enough of the corpus opened, saved and matched for the test to mean
    // something.
    EXPECT_GT(opened, 250);
    EXPECT_GT(saved, 250);
    EXPECT_GT(counted, 1000);
}

}  // namespace
}  // namespace tarnwick::places_test
