#pragma once
// How property values read as text and how text converts back to a typed
// value. Dates read in local time as "yyyy-MM-dd HH:mm:ss" (the files keep
// UTC); numbers use "." and at most 15 significant digits; Booleans read
// "True" / "False".
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::word::proptext {

// "2024-05-02T09:30:00Z" and the other W3CDTF forms (date only, minutes only,
// fractions, offsets) -> seconds since the epoch (UTC).
std::optional<std::time_t> parseW3cdtf(std::string_view text);
std::string formatW3cdtf(std::time_t utc);

std::u16string dateText(std::time_t utc);
// The text form above, a date alone ("yyyy-MM-dd"), or W3CDTF.
std::optional<std::time_t> parseDateText(std::u16string_view text);

std::optional<long long> parseInteger(std::u16string_view text);
std::optional<double> parseNumber(std::u16string_view text);
std::string formatNumber(double value);
std::optional<bool> parseBool(std::u16string_view text);

// Equal under Unicode simple case folding.
bool sameNoCase(std::u16string_view a, std::u16string_view b);

std::u16string trimBoth(std::u16string_view text);
std::u16string trimRight(std::u16string_view text);

}  // namespace tarnwick::word::proptext
