#pragma once
// Word's CustomDocumentProperties over docProps/custom.xml, in the order of the
// property elements. Values read as text (see PropertyText.h); writing keeps
// the value's type, converting the text or failing like Word's type mismatch.
// Value types other than texts, numbers, Booleans and dates read as "" and are
// never written.
#include <string>

#include "word/objects/PartXml.h"

namespace tarnwick::word {

class CustomDocumentProperties {
public:
    explicit CustomDocumentProperties(PartXml custom);

    int Count() const;
    std::u16string Name(int index) const;
    std::u16string Value(int index) const;
    void SetValue(int index, const std::u16string& value);
    // 1-based index of the property of that name (case-insensitive), 0 when none.
    int IndexOf(std::u16string_view name) const;

private:
    pugi::xml_node property(int index) const;
    PartXml mPart;
};

}  // namespace tarnwick::word
