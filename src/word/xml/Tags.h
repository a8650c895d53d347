#pragma once
// The WordprocessingML elements the text map and the edit dispatch on, known
// by one hash lookup of their local name under the tree's w prefix (every
// element of a story passes here).
#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tarnwick::word::xml {

enum class Tag : uint8_t {
    Other,
    P,
    R,
    T,
    InstrText,
    DelText,
    DelInstrText,
    Tab,
    PTab,
    Br,
    Cr,
    Sym,
    NoBreakHyphen,
    SoftHyphen,
    Drawing,
    Pict,
    Object,
    FootnoteReference,
    EndnoteReference,
    CommentReference,
    FldChar,
    FldSimple,
    Tbl,
    Tr,
    Tc,
    Sdt,
    SdtContent,
    SdtPr,
    SdtEndPr,
    CustomXml,
    CustomXmlPr,
    SmartTag,
    SmartTagPr,
    Hyperlink,
    Ins,
    Del,
    MoveFrom,
    MoveTo,
    Dir,
    Bdo,
    PPr,
    RPr,
    SectPr,
    Vanish,
    BookmarkStart,
    BookmarkEnd,
    CommentRangeStart,
    CommentRangeEnd,
    PermStart,
    PermEnd,
    ProofErr,
    LastRenderedPageBreak,
    RangeMarker,  // move and custom-XML revision range marks
    PPrChange,
    RPrChange,
};

// The tag of a local name (Tag::Other for names outside the vocabulary).
Tag lookupTag(const char* local);

// Element identity within one tree.
struct TagNames {
    std::string prefix;
    // Qualified names the text map asks for on every paragraph and run.
    std::string pPr, sectPr, rPr, vanish, sdtContent, fldCharType, type;
    explicit TagNames(std::string p)
        : prefix(std::move(p)),
          pPr(q("pPr")),
          sectPr(q("sectPr")),
          rPr(q("rPr")),
          vanish(q("vanish")),
          sdtContent(q("sdtContent")),
          fldCharType(q("fldCharType")),
          type(q("type")) {}
    Tag tag(pugi::xml_node n) const {
        if (n.type() != pugi::node_element) return Tag::Other;
        const char* name = n.name();
        if (!prefix.empty()) {
            if (std::strncmp(name, prefix.data(), prefix.size()) != 0) return Tag::Other;
            name += prefix.size();
        } else if (std::strchr(name, ':')) {
            return Tag::Other;
        }
        return lookupTag(name);
    }
    std::string q(std::string_view local) const { return prefix + std::string(local); }
};

// Zero-width places: bookmarks, comment and permission ranges, proofing and
// layout marks, revision range marks.
bool isMarkerTag(Tag t);

}  // namespace tarnwick::word::xml
