#include "office/RoundTripLoss.h"

#include <algorithm>
#include <vector>

#include "base/CompoundFile.h"
#include "word/package/Zip.h"

namespace tarnwick::office {
namespace {

// Word keeps a document's VBA project in the storage Macros; a file some
// other program wrote may carry it as Excel names it.
std::optional<std::string> compoundLoss(std::string_view bytes) {
    std::vector<CompoundEntry> entries;
    if (readCompoundFile(bytes, entries)) return std::nullopt;
    for (const auto& entry : entries)
        if (entry.path.size() == 1 && (entry.path[0] == "Macros" || entry.path[0] == "_VBA_PROJECT_CUR"))
            return "VBA macros";
    return std::nullopt;
}

// Parts that can bind a macro: an event of the document, a form control or
// an image, or a link that runs a script.
constexpr std::string_view kScriptBindings[] = {"<script:event-listener", "vnd.sun.star.script:", "macro:///"};
constexpr uint64_t kMostPartBytes = 64u << 20;

std::optional<std::string> openDocumentLoss(std::string_view bytes) {
    try {
        const word::ZipArchive zip{std::string(bytes)};
        const auto& entries = zip.entries();
        // Basic keeps a library's modules below Basic/, other languages below Scripts/;
        // the library lists alone (script-lc.xml, script-lb.xml) hold no code.
        for (const auto& e : entries) {
            const std::string_view name = e.name;
            if (name.ends_with("/") || name.ends_with("script-lc.xml") || name.ends_with("script-lb.xml") ||
                name.ends_with("dialog-lc.xml") || name.ends_with("dialog-lb.xml"))
                continue;
            if (name.starts_with("Basic/")) return "Basic macros";
            if (name.starts_with("Scripts/")) return "scripts";
        }
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name != "content.xml" && entries[i].name != "styles.xml" &&
                entries[i].name != "settings.xml")
                continue;
            const std::string part = zip.inflate(i, kMostPartBytes);
            if (std::any_of(std::begin(kScriptBindings), std::end(kScriptBindings),
                            [&](std::string_view mark) { return part.find(mark) != std::string::npos; }))
                return "macros bound to events or links";
            // A Word package has no linked sections: the section comes back
            // holding the text it showed, without its link.
            if (part.find("<text:section-source") != std::string::npos) return "sections linked to other documents";
        }
    } catch (const std::exception&) {
        // Damaged: LibreOffice says so when it reads the document.
    }
    return std::nullopt;
}

constexpr std::string_view kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kZipMagic("PK\x03\x04", 4);

}  // namespace

std::optional<std::string> roundTripLoss(std::string_view bytes, const LegacyFormat& format) {
    if (!format.canWriteBack()) return std::nullopt;
    if (bytes.starts_with(kCompoundMagic)) return compoundLoss(bytes);
    if (bytes.starts_with(kZipMagic)) return openDocumentLoss(bytes);
    return std::nullopt;
}

}  // namespace tarnwick::office
