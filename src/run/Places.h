#pragma once
// The places of a document a row's counters are kept for: one table for the
// results window's place lines and the command line's reports, so that a
// place's label and its JSON name can never drift apart.
#include <cstdint>
#include <iterator>
#include <string_view>

#include "model/clsCounts.h"

namespace tarnwick {

struct Place {
    int32_t clsCounts::*member;
    std::string_view jsonName;  // the counter's name, as the JSON report gives it
    std::u16string_view label;  // the text after a row's find text in the results (" (Body) : ")
};

// In the order the counters are declared, which the JSON report keeps.
inline constexpr Place kPlaces[] = {
    {&clsCounts::BodyCount, "BodyCount", u" (Body) : "},
    {&clsCounts::HeaderCount, "HeaderCount", u" (Header) : "},
    {&clsCounts::FooterCount, "FooterCount", u" (Footer) : "},
    {&clsCounts::HyperlinkAddressCount, "HyperlinkAddressCount", u" (HyperLinkAdresses) : "},
    {&clsCounts::SubDocumentCount, "SubDocumentCount", u" (Subdocument Name) : "},
    {&clsCounts::ShapeTextCount, "ShapeTextCount", u" (Shape And Textboxes) : "},
    {&clsCounts::InlineShapeTextCount, "InlineShapeTextCount", u" (Inline Shape And Textboxes) : "},
    {&clsCounts::BuiltinPropertyCount, "BuiltinPropertyCount", u" (Built in Properties) : "},
    {&clsCounts::CustomPropertyCount, "CustomPropertyCount", u" (Custom Properties) : "},
    {&clsCounts::BookMarkNameCount, "BookMarkNameCount", u" (Bookmarks Name) : "},
    {&clsCounts::DropdownCount, "DropdownCount", u" (Dropdown Choices) : "},
    {&clsCounts::FieldCodesCount, "FieldCodesCount", u" (Field Code) : "},
};

// Positions in kPlaces, for the passes that name the place they search.
enum PlaceIndex : int {
    kBodyPlace,
    kHeaderPlace,
    kFooterPlace,
    kHyperlinkPlace,
    kSubDocumentPlace,
    kShapePlace,
    kInlineShapePlace,
    kBuiltinPropertyPlace,
    kCustomPropertyPlace,
    kBookmarkPlace,
    kDropdownPlace,
    kFieldCodePlace,
};

// A place as the records of replacements name it: its counter's name
// without "Count" ("Body", "HyperlinkAddress").
constexpr std::string_view placeName(int index) {
    const std::string_view name = kPlaces[index].jsonName;
    return name.substr(0, name.size() - 5);
}
// The index of a place named so; -1 for none.
constexpr int placeIndexOf(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(kPlaces)); ++i)
        if (placeName(i) == name) return i;
    return -1;
}

// The order in which the results list a row's places (indexes into kPlaces):
// the story places first, then the names and properties.
inline constexpr int kResultsOrder[] = {0, 1, 2, 5, 6, 3, 9, 7, 8, 10, 4, 11};

static_assert(std::size(kResultsOrder) == std::size(kPlaces));

}  // namespace tarnwick
