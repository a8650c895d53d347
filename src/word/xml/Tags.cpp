/*
 * Maps the local names of WordprocessingML elements to the Tag enumeration and says which tags are
 * zero-width markers. tagTable holds the vocabulary, and it folds every move and custom-XML range
 * start and end into Tag::RangeMarker. lookupTag answers the one-letter names p, r and t from a
 * switch. It answers every other name from a probe table that it copies out of tagTable on its
 * first call. isMarkerTag is a plain classification of the tags lookupTag returns.
 */
#include "word/xml/Tags.h"

#include <unordered_map>
#include <vector>

namespace tarnwick::word::xml {
namespace {

// Built on first use. The keys are views of string literals, so they stay valid for the program's
// life and the probe table below can hold the same views.
const std::unordered_map<std::string_view, Tag>& tagTable() {
    static const std::unordered_map<std::string_view, Tag> table = {
        {"p", Tag::P},
        {"r", Tag::R},
        {"t", Tag::T},
        {"instrText", Tag::InstrText},
        {"delText", Tag::DelText},
        {"delInstrText", Tag::DelInstrText},
        {"tab", Tag::Tab},
        {"ptab", Tag::PTab},
        {"br", Tag::Br},
        {"cr", Tag::Cr},
        {"sym", Tag::Sym},
        {"noBreakHyphen", Tag::NoBreakHyphen},
        {"softHyphen", Tag::SoftHyphen},
        {"drawing", Tag::Drawing},
        {"pict", Tag::Pict},
        {"object", Tag::Object},
        {"footnoteReference", Tag::FootnoteReference},
        {"endnoteReference", Tag::EndnoteReference},
        {"commentReference", Tag::CommentReference},
        {"fldChar", Tag::FldChar},
        {"fldSimple", Tag::FldSimple},
        {"tbl", Tag::Tbl},
        {"tr", Tag::Tr},
        {"tc", Tag::Tc},
        {"sdt", Tag::Sdt},
        {"sdtContent", Tag::SdtContent},
        {"sdtPr", Tag::SdtPr},
        {"sdtEndPr", Tag::SdtEndPr},
        {"customXml", Tag::CustomXml},
        {"customXmlPr", Tag::CustomXmlPr},
        {"smartTag", Tag::SmartTag},
        {"smartTagPr", Tag::SmartTagPr},
        {"hyperlink", Tag::Hyperlink},
        {"ins", Tag::Ins},
        {"del", Tag::Del},
        {"moveFrom", Tag::MoveFrom},
        {"moveTo", Tag::MoveTo},
        {"dir", Tag::Dir},
        {"bdo", Tag::Bdo},
        {"pPr", Tag::PPr},
        {"rPr", Tag::RPr},
        {"sectPr", Tag::SectPr},
        {"vanish", Tag::Vanish},
        {"bookmarkStart", Tag::BookmarkStart},
        {"bookmarkEnd", Tag::BookmarkEnd},
        {"commentRangeStart", Tag::CommentRangeStart},
        {"commentRangeEnd", Tag::CommentRangeEnd},
        {"permStart", Tag::PermStart},
        {"permEnd", Tag::PermEnd},
        {"proofErr", Tag::ProofErr},
        {"lastRenderedPageBreak", Tag::LastRenderedPageBreak},
        {"moveFromRangeStart", Tag::RangeMarker},
        {"moveFromRangeEnd", Tag::RangeMarker},
        {"moveToRangeStart", Tag::RangeMarker},
        {"moveToRangeEnd", Tag::RangeMarker},
        {"customXmlInsRangeStart", Tag::RangeMarker},
        {"customXmlInsRangeEnd", Tag::RangeMarker},
        {"customXmlDelRangeStart", Tag::RangeMarker},
        {"customXmlDelRangeEnd", Tag::RangeMarker},
        {"customXmlMoveFromRangeStart", Tag::RangeMarker},
        {"customXmlMoveFromRangeEnd", Tag::RangeMarker},
        {"customXmlMoveToRangeStart", Tag::RangeMarker},
        {"customXmlMoveToRangeEnd", Tag::RangeMarker},
        {"pPrChange", Tag::PPrChange},
        {"rPrChange", Tag::RPrChange},
    };
    return table;
}

}  // namespace

// Local name -> tag through a small open-addressed hash table built once:
// every element of a story passes here, so one hash and one compare each.
Tag lookupTag(const char* local) {
    // Paragraphs, runs and their text are most of a story's elements.
    if (local[0] != '\0' && local[1] == '\0') {
        // Any other one-letter name is Tag::Other without hashing, since p, r and t are the only
        // one-letter names in the table; "b", for example, returns Other here.
        switch (local[0]) {
            case 'p':
                return Tag::P;
            case 'r':
                return Tag::R;
            case 't':
                return Tag::T;
            default:
                return Tag::Other;
        }
    }
    // With 256 slots and 65 names the table never fills, so every probe chain meets an empty slot
    // and the search loop below always ends.
    constexpr size_t kSlots = 256;  // a power of two, well above the number of names
    struct Slot {
        std::string_view name;
        Tag tag = Tag::Other;
    };
    // This is 32-bit FNV-1a. The mask keeps the low eight bits as the start slot; the empty name,
    // for example, starts at 0x811C9DC5 & 0xFF = 197.
    auto hash = [](std::string_view k) {
        uint32_t h = 2166136261u;
        for (char c : k) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    };
    // A function-local static, so the build runs once even under concurrent first calls. A
    // collision moves to the next free slot, wrapping from 255 to 0.
    static const std::vector<Slot> slots = [&] {
        std::vector<Slot> v(kSlots);
        for (const auto& [name, tag] : tagTable()) {
            size_t i = hash(name) & (kSlots - 1);
            while (!v[i].name.empty()) i = (i + 1) & (kSlots - 1);
            v[i] = {name, tag};
        }
        return v;
    }();
    std::string_view key(local);
    for (size_t i = hash(key) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
        const Slot& slot = slots[i];
        // An empty slot ends the chain, so an unknown name gives Tag::Other. An empty key also
        // ends here, because the empty check comes before the compare.
        if (slot.name.empty()) return Tag::Other;
        if (slot.name == key) return slot.tag;
    }
}

// True for the bookmark, comment-range, permission, proofing-error, rendered-page-break and
// range-marker tags; every other tag, Other included, gives false.
bool isMarkerTag(Tag t) {
    switch (t) {
        case Tag::BookmarkStart:
        case Tag::BookmarkEnd:
        case Tag::CommentRangeStart:
        case Tag::CommentRangeEnd:
        case Tag::PermStart:
        case Tag::PermEnd:
        case Tag::ProofErr:
        case Tag::LastRenderedPageBreak:
        case Tag::RangeMarker:
            return true;
        default:
            return false;
    }
}

}  // namespace tarnwick::word::xml
