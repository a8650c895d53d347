#include "office/IncludedContent.h"

#include <algorithm>

#include "base/TextCompare.h"

namespace tarnwick::office {
namespace {

constexpr std::string_view kFields[] = {"includepicture", "includetext"};

std::string upper(std::string_view word) {
    std::string out(word);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The same word as two-byte characters, as a Word 97 file may store its text.
std::string wide(std::string_view word) {
    std::string out;
    for (char c : word) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

}  // namespace

std::optional<std::string> includedContent(std::string_view bytes, const LegacyFormat& format) {
    // An OpenDocument text keeps its links as links; its images the settings keep from loading.
    if (format.extension == ".odt") return std::nullopt;
    // Field codes are written in any letter case; the text is searched as
    // one-byte and as two-byte characters. A document whose text merely
    // names such a field is refused too: better one refused than a file read.
    const std::string lower = text::lowerAscii(bytes);
    for (std::string_view field : kFields) {
        if (lower.find(field) != std::string::npos || lower.find(wide(field)) != std::string::npos)
            return "The document has an " + upper(field) +
                   " field, which would make LibreOffice read the file or address it names into the document; it "
                   "was not converted";
    }
    return std::nullopt;
}

}  // namespace tarnwick::office
