/*
 * The section's header and footer references are read once, when it is built. Each r:id is
 * resolved through the main part's relationships to a part story, and the stories fill three
 * header and three footer slots in the order primary, first page, even pages. Form protection is a
 * pending value kept beside the value read from the file. applyPending writes w:formProt only when
 * the two differ, then marks the main part changed.
 */
#include "word/Section.h"

#include "word/Document.h"
#include "word/EngineError.h"
#include "word/package/Package.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

// The relationship id attribute (r:id, whatever the prefix).
const char* relId(pugi::xml_node n) {
    return xml::attr(n, xml::Ns::R, "id").value();
}

}  // namespace

word::Range HeaderFooter::Range() {
    // With no story, the document's empty story is used, so callers always get a range on some
    // story.
    Story& s = mStory ? *mStory : mDocument->emptyStory();
    return word::Range(s, 0, s.length());
}

HeaderFooter& HeadersFooters::Item(int index) {
    // Items 1..3 map to vector slots 0..2.
    if (index < 1 || index > static_cast<int>(mItems.size()))
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    return mItems[static_cast<size_t>(index - 1)];
}

Section::Section(Document& document, pugi::xml_node sectPr) : mDocument(&document), mSectPr(sectPr) {
    Story* headers[3] = {nullptr, nullptr, nullptr};
    Story* footers[3] = {nullptr, nullptr, nullptr};
    std::string prefix = xml::wordPrefix(sectPr);
    for (pugi::xml_node c : sectPr.children()) {
        std::string_view ln = xml::localName(c.name());
        bool header = ln == "headerReference";
        if (!header && ln != "footerReference") continue;
        std::string_view type = c.attribute((prefix + "type").c_str()).value();
        // Example: type="first" goes to slot 1 (Item 2) and "even" to slot 2 (Item 3). An absent
        // or unknown type goes to slot 0. A later reference of the same kind replaces an earlier
        // one.
        int slot = type == "first" ? 1 : type == "even" ? 2 : 0;  // absent type means default
        Part* part = document.relatedPart(document.mainPartName(), relId(c));
        // A reference whose relationship does not resolve to a part is skipped, so its slot stays
        // null and Exists() returns false.
        if (!part) continue;
        Story& story = document.partStory(part->name(), header ? StoryKind::Header : StoryKind::Footer);
        (header ? headers : footers)[slot] = &story;
    }
    // Exactly three entries are always pushed, which is what lets Item accept every index in 1..3.
    for (int i = 0; i < 3; ++i) {
        mHeaders.mItems.emplace_back(document, headers[i]);
        mFooters.mItems.emplace_back(document, footers[i]);
    }
    // Without a formProt child the default of true stays; with one, xml::onOff decides.
    if (pugi::xml_node fp = sectPr.child((prefix + "formProt").c_str())) mOriginalProtected = xml::onOff(fp);
    mProtected = mOriginalProtected;
}

void Section::applyPending() {
    // An unchanged value, or a section with no properties node, leaves the XML and the part's
    // changed state alone.
    if (mProtected == mOriginalProtected || !mSectPr) return;
    std::string prefix = xml::wordPrefix(mSectPr);
    pugi::xml_node fp = mSectPr.child((prefix + "formProt").c_str());
    if (!fp) {
        // Schema order: formProt follows cols and precedes vAlign, noEndnote, titlePg ...
        static const char* const kAfter[] = {"vAlign",    "noEndnote", "titlePg",         "textDirection", "bidi",
                                             "rtlGutter", "docGrid",   "printerSettings", "sectPrChange"};
        // The new element goes before the first child whose local name is in kAfter; when there is
        // none, it is appended.
        pugi::xml_node before;
        for (pugi::xml_node c : mSectPr.children()) {
            for (const char* a : kAfter)
                if (xml::localName(c.name()) == a) {
                    before = c;
                    break;
                }
            if (before) break;
        }
        fp = before ? mSectPr.insert_child_before((prefix + "formProt").c_str(), before)
                    : mSectPr.append_child((prefix + "formProt").c_str());
    }
    pugi::xml_attribute v = fp.attribute((prefix + "val").c_str());
    if (!v) v = fp.append_attribute((prefix + "val").c_str());
    // The value is written into the existing val attribute or a newly added one.
    v = mProtected ? "1" : "0";
    mDocument->markPartChanged(mDocument->mainPartName());
    // Once the values are equal again, later calls do nothing until the value is changed.
    mOriginalProtected = mProtected;
}

}  // namespace tarnwick::word
