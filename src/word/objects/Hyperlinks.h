#pragma once
// Word's Hyperlinks collection of the main story, in document order: w:hyperlink
// elements, HYPERLINK fields (complex and simple) and hyperlinks on drawings
// (a:hlinkClick of wp:docPr).
//
// Address: the relationship's Target as stored for elements and drawings
// ("" for a link to a place in the document), the first argument of a field
// (quotes removed, "\\" read as "\"). Setting it rewrites the Target (a
// relationship shared with other links is split first, so only this link
// changes; characters a URI cannot hold are percent-encoded) or the field's
// first argument (quoted and escaped again).
#include <memory>
#include <string>
#include <vector>

#include "word/objects/PartXml.h"

namespace tarnwick::word {

class Fields;

class Hyperlinks {
public:
    Hyperlinks(PartXml mainPart, PartXml mainRels);
    ~Hyperlinks();
    Hyperlinks(const Hyperlinks&) = delete;
    Hyperlinks& operator=(const Hyperlinks&) = delete;

    int Count() const { return static_cast<int>(mItems.size()); }
    std::u16string Address(int index) const;
    void SetAddress(int index, std::u16string_view address);
    void refresh();

private:
    enum class Kind { Element, Drawing, Field };
    struct Item {
        Kind kind;
        pugi::xml_node node;  // w:hyperlink, a:hlinkClick, or the field's begin (w:fldChar / w:fldSimple)
        int field = -1;       // index into mFields for fields
    };
    const Item& at(int index) const;
    pugi::xml_node relationship(std::string_view id) const;
    std::string newRelationshipId() const;
    int usesOf(std::string_view id) const;

    PartXml mPart;
    PartXml mRels;
    std::vector<Item> mItems;
    std::unique_ptr<Fields> mFields;
};

// Percent-encodes what a URI cannot hold (blanks, quotes, angle brackets,
// controls ...); existing escapes and other characters stay.
std::string encodeUriTarget(std::string_view target);

}  // namespace tarnwick::word
