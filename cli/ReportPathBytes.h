#pragma once
// A file name that is not valid UTF-8 cannot be written as JSON text without
// loss, so the report carries its bytes beside the display path: as a JSON
// string whose characters U+0000..U+00FF stand each for one byte.
#include <string>
#include <string_view>

namespace tarnwick::cli {

// True when the path (as the run carries it) names bytes that are not UTF-8.
bool hasNonUtf8Bytes(std::u16string_view path);
// The bytes as UTF-8 text of the characters U+0000..U+00FF.
std::string bytesAsText(std::string_view bytes);
// The reverse; false when a character lies past U+00FF or the text is not UTF-8.
bool bytesOfEscapedText(std::string_view text, std::string& bytes);

}  // namespace tarnwick::cli
