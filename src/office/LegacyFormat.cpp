#include "office/LegacyFormat.h"

#include <array>

#include "base/TextCompare.h"

namespace tarnwick::office {
namespace {

// Filter names as LibreOffice registers them (the template filter keeps its German name).
constexpr std::array kFormats{
    LegacyFormat{".doc", "MS Word 97"},
    LegacyFormat{".dot", "MS Word 97 Vorlage"},
    LegacyFormat{".rtf", "Rich Text Format"},
    LegacyFormat{".odt", "writer8"},
    LegacyFormat{".wri", ""},
    LegacyFormat{".wpd", ""},
    LegacyFormat{".wps", ""},
    LegacyFormat{".mcw", ""},
};

}  // namespace

std::optional<LegacyFormat> legacyFormatOf(const std::filesystem::path& path) {
    const std::string ext = text::lowerAscii(path.extension().string());
    for (const LegacyFormat& f : kFormats)
        if (f.extension == ext) return f;
    return std::nullopt;
}

}  // namespace tarnwick::office
