#pragma once
// The document formats the engine reaches only through LibreOffice: each one
// is converted to a Word package, processed, and converted back.
#include <filesystem>
#include <optional>
#include <string_view>

namespace tarnwick::office {

struct LegacyFormat {
    std::string_view extension;  // ".doc", lower case
    // LibreOffice's export filter for the format; empty when LibreOffice can
    // read the format but not write it (the document can only be searched).
    std::string_view exportFilter;
    bool canWriteBack() const { return !exportFilter.empty(); }
};

// The format of a path by its extension (any letter case), from the table of
// document formats; none for the formats the engine opens itself and for
// unknown ones.
std::optional<LegacyFormat> legacyFormatOf(const std::filesystem::path& path);

// LibreOffice's filter that writes a Word package.
inline constexpr std::string_view kPackageFilter = "MS Word 2007 XML";

}  // namespace tarnwick::office
