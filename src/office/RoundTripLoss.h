#pragma once
// What a document holds that the round trip through LibreOffice would drop:
// macros (VBA in a Word 97-2003 file, Basic or other scripts in an
// OpenDocument text), bindings of macros to events and sections linked to
// other documents. The engine processes the document as a Word package,
// which holds none of these, so a document converted back comes out without
// them. A replacing run refuses such a
// document unless the user allows the loss.
#include <optional>
#include <string>
#include <string_view>

#include "office/LegacyFormat.h"

namespace tarnwick::office {

// What would be lost, for the user ("VBA macros"); none when nothing known
// would be. Bytes that cannot be read as their format name nothing: the
// conversion judges them.
std::optional<std::string> roundTripLoss(std::string_view bytes, const LegacyFormat& format);

}  // namespace tarnwick::office
