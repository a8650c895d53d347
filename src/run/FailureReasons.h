#pragma once
// The reasons a run gives for a document it failed, left or refused, as
// values: a stable key and the variable parts of the text. The core writes
// its reasons as English text (the command line's reports, the JSON report
// and the error log are English, byte for byte); a window that speaks
// another language asks which reason a text is and renders it from its
// language file, keeping the variable parts (a name, a format, what
// LibreOffice said) as they stand.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// One reason the core can give. Its English text holds the variable parts as
// %1 … %9. A part marked in phraseParts (bit n for %n+1) is itself a reason
// phrase of this table (what a round trip would lose, where a text differs),
// so it is rendered in the reader's language too; every other part is kept
// verbatim.
struct ReasonPattern {
    std::string_view key;
    std::u16string_view english;
    std::uint16_t phraseParts = 0;
};

// Every reason the core can give, in no particular order.
std::span<const ReasonPattern> failureReasonPatterns();

struct FailureReason {
    const ReasonPattern* pattern = nullptr;
    std::vector<std::u16string> parts;  // %1 first
};

// Which reason text is, with its parts: the pattern with the most fixed text
// that matches the whole of it. nullopt for a text no pattern matches (a
// reason added later, or text from elsewhere), which a reader shows as it is.
std::optional<FailureReason> describeFailure(std::u16string_view text);

// Fills %1 … %9 of a text from parts, each part once, in one pass (a part is
// never searched again). A placeholder without a part stays as it stands.
std::u16string fillReasonParts(std::u16string_view text, const std::vector<std::u16string>& parts);

// The text of the reason as the core gives it.
std::u16string englishText(const FailureReason& reason);

}  // namespace tarnwick
