#include "run/ReportEvent.h"

namespace tarnwick {

bool anyFound(const clsCounts& c) {
    for (int32_t n : {c.BodyCount, c.HeaderCount, c.FooterCount, c.HyperlinkAddressCount, c.SubDocumentCount,
                      c.ShapeTextCount, c.InlineShapeTextCount, c.BuiltinPropertyCount, c.CustomPropertyCount,
                      c.BookMarkNameCount, c.DropdownCount, c.FieldCodesCount})
        if (n > 0) return true;
    return false;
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
