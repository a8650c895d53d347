/*
 * Derives the lookups and lists the other parts show from kDocumentFormats, the lists built once
 * on first use as function-local statics.
 */
#include "base/DocumentFormats.h"

#include "base/TextCompare.h"
#include "base/Utf.h"

namespace tarnwick {

const FileFormat* fileFormatOf(const std::filesystem::path& path) {
    // The extension keeps its dot and is lower-cased, so "Report.DOCX" finds ".docx"; a name
    // without an extension matches none.
    const std::string ext = text::lowerAscii(path.extension().string());
    for (const FileFormat& f : kDocumentFormats)
        if (f.extension == ext) return &f;
    return nullptr;
}

const std::vector<std::u16string>& fileTypePatterns() {
    static const std::vector<std::u16string> patterns = [] {
        std::vector<std::u16string> out;
        for (const FileFormat& f : kDocumentFormats) {
            // A group number equal to the count of patterns so far starts a new pattern, otherwise
            // the extension joins the last one: .docx (0) starts "*.docx", .docm adds ";*.docm",
            // .doc (1) starts the next.
            if (static_cast<size_t>(f.fileTypeGroup) == out.size())
                out.emplace_back();
            else
                out.back() += u';';
            out.back() += u'*' + text::fromUtf8(f.extension);
        }
        return out;
    }();
    return patterns;
}

const std::u16string& documentExtensions() {
    static const std::u16string extensions = [] {
        std::u16string out;
        for (const FileFormat& f : kDocumentFormats) {
            if (!out.empty()) out += u';';
            // substr(1) drops the dot, giving "docx".
            out += text::fromUtf8(f.extension.substr(1));
        }
        return out;
    }();
    return extensions;
}

std::string extensionsOpenedAs(DocumentOpening opening) {
    std::string out;
    for (const FileFormat& f : kDocumentFormats) {
        if (f.opening != opening) continue;
        if (!out.empty()) out += ", ";
        out += f.extension;
    }
    return out;
}

}  // namespace tarnwick
