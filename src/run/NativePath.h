#pragma once
// File names on disk are bytes; the run carries paths as UTF-16 text. The
// conversion here loses nothing: well-formed UTF-8 becomes its characters,
// and every byte that is not part of one becomes a lone low surrogate
// U+DC80..U+DCFF, which converts back to that same byte. So a name that is
// not valid UTF-8 ("caf\xE9.docx") reaches the file it names, and never the
// neighbour it would look like once shown ("caf\uFFFD.docx"). Only the
// display of such a path (text::toUtf8) is lossy.
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick {

std::filesystem::path toPath(const std::u16string& vPath);
std::u16string fromPath(const std::filesystem::path& path);

// The conversions on their own, for bytes that name files.
std::u16string nativeBytesToText(std::string_view bytes);
std::string textToNativeBytes(std::u16string_view text);

}  // namespace tarnwick
