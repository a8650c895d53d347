#pragma once
// Fields that pull another file or address into a document while LibreOffice
// reads it. LibreOffice's settings keep linked images and objects from being
// loaded (see office_helper.py), but its readers of Rich Text and Word 97
// files carry out INCLUDEPICTURE and INCLUDETEXT fields on their own: the
// linked picture or text comes back embedded, without its link, and an
// address is fetched. A stranger's document must not read the user's files
// or signal a server, so such a document is refused before LibreOffice sees
// it, and stays as it was.
#include <optional>
#include <string>
#include <string_view>

#include "office/LegacyFormat.h"

namespace tarnwick::office {

// Why the document is refused (for the user); none when it holds no such field.
std::optional<std::string> includedContent(std::string_view bytes, const LegacyFormat& format);

}  // namespace tarnwick::office
