/*
 * Turns one JSON entry of a report back into a ReplacementRecord. Each field is checked, and the
 * function returns nullopt at the first one that is missing, of the wrong kind or out of range.
 */
#include "RecordJson.h"

#include <cstdint>

#include "base/Utf.h"
#include "run/Places.h"

namespace tarnwick::cli {

std::optional<ReplacementRecord> recordFromJson(const JsonValue& item, bool withReplacement) {
    using Kind = JsonValue::Kind;
    if (item.kind != Kind::Object) return std::nullopt;
    const JsonValue* row = item.member("row");
    const JsonValue* n = item.member("n");
    const JsonValue* place = item.member("place");
    // row and n must be numbers from 1 up to the uint32 limit, so a 0 or a negative value is
    // refused before any conversion.
    if (!row || row->kind != Kind::Number || row->number < 1 || row->number > UINT32_MAX || !n ||
        n->kind != Kind::Number || n->number < 1 || n->number > UINT32_MAX || !place || place->kind != Kind::String)
        return std::nullopt;
    const int placeIndex = placeIndexOf(place->text);
    if (placeIndex < 0) return std::nullopt;
    ReplacementRecord record;
    // The report counts rows from 1, while the record counts them from 0: a row of 5 is kept as 4.
    record.row = static_cast<uint32_t>(row->number - 1);
    record.place = static_cast<uint8_t>(placeIndex);
    record.n = static_cast<uint32_t>(n->number);
    const std::pair<const char*, std::u16string*> texts[] = {{"before", &record.before},
                                                             {"found", &record.found},
                                                             {"replacement", &record.replacement},
                                                             {"after", &record.after}};
    for (const auto& [name, target] : texts) {
        // An occurrence carries no replacement, so that text is neither required nor read and
        // stays empty. The other three texts must each be strings.
        if (!withReplacement && target == &record.replacement) continue;
        const JsonValue* text = item.member(name);
        if (!text || text->kind != Kind::String) return std::nullopt;
        *target = text::fromUtf8(text->text);
    }
    return record;
}

}  // namespace tarnwick::cli
