#pragma once
// A JSON string literal, for the reports we print and the requests we send
// to helper processes.
#include <string>
#include <string_view>

namespace tarnwick {

// `text` (UTF-8 bytes, passed through as they are) quoted as a JSON string:
// quotes, backslashes and control characters escaped.
std::string jsonQuoted(std::string_view text);

}  // namespace tarnwick
