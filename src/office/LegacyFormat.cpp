/*
 * Looks a path up in the document format table and returns its extension and export filter only
 * for round-trip formats.
 */
#include "office/LegacyFormat.h"

#include "base/DocumentFormats.h"

namespace tarnwick::office {

std::optional<LegacyFormat> legacyFormatOf(const std::filesystem::path& path) {
    const FileFormat* format = fileFormatOf(path);
    if (!format || format->opening != DocumentOpening::OfficeRoundTrip) return std::nullopt;
    return LegacyFormat{format->extension, format->officeExportFilter};
}

}  // namespace tarnwick::office
