#pragma once
// Whether a file's bytes are what its name says. LibreOffice reads a file by
// its content, whatever its name, and writes it back in the format the name
// calls for: a package, a text file or a drawing's source named .doc would
// come back as a Word 97 binary, an empty file as a new document. Such files
// are refused before LibreOffice sees them, and stay as they are.
#include <optional>
#include <string>
#include <string_view>

#include "office/LegacyFormat.h"

namespace tarnwick::office {

// Why the bytes are not a document of the format (for the user: "The file is
// a plain text document named .doc"); none when they may be one. Whether a
// document of the right kind is readable only LibreOffice can tell: a damaged
// one passes here and fails there.
std::optional<std::string> legacyContentMismatch(std::string_view bytes, const LegacyFormat& format);

}  // namespace tarnwick::office
