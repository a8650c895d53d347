#pragma once
// The pictures of a field's \@ (date-time) and \# (numeric) switches, as Word formats them.
#include <ctime>
#include <string>
#include <string_view>

namespace tarnwick::word {

// A date-time picture ("dd.MM.yyyy", "h:mm am/pm", 'quoted literal' ...) applied to local time.
std::u16string formatDateTime(std::time_t utc, std::u16string_view picture);

// A numeric picture ("#,##0.00", "0") applied to a number.
std::u16string formatNumberPicture(double value, std::u16string_view picture);

}  // namespace tarnwick::word
