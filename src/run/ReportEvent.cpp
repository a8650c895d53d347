#include "run/ReportEvent.h"

namespace tarnwick {

bool anyFound(const clsCounts& c) {
    for (int32_t n : {c.BodyCount, c.HeaderCount, c.FooterCount, c.HyperlinkAddressCount, c.SubDocumentCount,
                      c.ShapeTextCount, c.InlineShapeTextCount, c.BuiltinPropertyCount, c.CustomPropertyCount,
                      c.BookMarkNameCount, c.DropdownCount, c.FieldCodesCount})
        if (n > 0) return true;
    return false;
}

std::vector<PlaceLine> placeLinesOf(const clsCounts& c) {
    const PlaceLine all[] = {
        {u" (Body) : ", c.BodyCount},
        {u" (Header) : ", c.HeaderCount},
        {u" (Footer) : ", c.FooterCount},
        {u" (Shape And Textboxes) : ", c.ShapeTextCount},
        {u" (Inline Shape And Textboxes) : ", c.InlineShapeTextCount},
        {u" (HyperLinkAdresses) : ", c.HyperlinkAddressCount},
        {u" (Bookmarks Name) : ", c.BookMarkNameCount},
        {u" (Built in Properties) : ", c.BuiltinPropertyCount},
        {u" (Custom Properties) : ", c.CustomPropertyCount},
        {u" (Dropdown Choices) : ", c.DropdownCount},
        {u" (Subdocument Name) : ", c.SubDocumentCount},
        {u" (Field Code) : ", c.FieldCodesCount},
    };
    std::vector<PlaceLine> lines;
    for (const auto& line : all)
        if (line.count > 0) lines.push_back(line);
    return lines;
}

ReportEvent ReportEvent::capture(const std::u16string& path, bool failed, const std::u16string& reason,
                                 const Entries& rows) {
    ReportEvent event{path, failed, reason, {}, 0};
    size_t row = 0;
    for (const auto& entry : rows) {
        const clsCounts& c = entry->counts();
        if (anyFound(c)) event.counts.emplace_back(row, c);
        ++row;
    }
    return event;
}

void ReportEvent::restoreCounts(Entries& rows) const {
    rows.clearAllCounters();
    size_t row = 0;
    auto next = counts.begin();
    for (const auto& entry : rows) {
        if (next == counts.end()) break;
        if (next->first == row) {
            entry->counts() = next->second;
            ++next;
        }
        ++row;
    }
}

}  // namespace tarnwick
