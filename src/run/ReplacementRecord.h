#pragma once
// One replacement a run makes (or, searching only, one occurrence it
// counts), as the report lists it: where, and the text around it as the
// user sees it. The records of a document leave the engine with its report.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

struct ReplacementRecord {
    uint32_t row = 0;   // 0-based position of the row in the list
    uint8_t place = 0;  // index into kPlaces
    uint32_t n = 0;     // 1-based within the row and place, in the order met
    // Shown forms (see ShownText.h): up to kContextCharacters on each side.
    std::u16string before;
    std::u16string found;
    std::u16string replacement;  // empty for an occurrence
    std::u16string after;
    // Met by a run that makes only approved replacements and not among
    // them: not made.
    bool notPreviewed = false;

    bool operator==(const ReplacementRecord&) const = default;
};

// The most records a document lists unless the run says otherwise (see
// RunSettings::listLimit); the counts stay exact beyond it.
inline constexpr size_t kMaxListedRecords = 1000;

struct DocumentRecords {
    std::vector<ReplacementRecord> listed;
    int64_t omitted = 0;  // met beyond the run's listing limit
    // SHA-256 (lower-case hex) of the file as the run read it; empty when the
    // run did not ask for it or never read the file.
    std::string sha256;
};

}  // namespace tarnwick
