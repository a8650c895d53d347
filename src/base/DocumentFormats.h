#pragma once
// The document formats a run can take, in one table: how each is opened, whether it can be
// written back, and the File Type group it is offered in. The engine, the office bridge, the
// folder walk, the path list, the window and the command line all read their lists from it, so
// a format added here is opened, walked and offered everywhere at once.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

enum class DocumentOpening {
    Package,          // a Word package, opened by the engine itself
    PlainText,        // a text document, opened by the engine itself
    OfficeRoundTrip,  // converted to a package by LibreOffice and back
};

struct FileFormat {
    std::string_view extension;  // ".docx": lower case, with the dot
    DocumentOpening opening;
    // LibreOffice's export filter of a round-trip format (the template filter keeps its German
    // name); empty when LibreOffice reads the format but cannot write it.
    std::string_view officeExportFilter;
    // The File Type group, 0 the first (the default pattern); the groups follow in table order.
    int fileTypeGroup;

    // The engine writes what it opens itself; a round trip needs an export filter.
    constexpr bool canWriteBack() const {
        return opening != DocumentOpening::OfficeRoundTrip || !officeExportFilter.empty();
    }
};

inline constexpr std::array kDocumentFormats{
    FileFormat{".docx", DocumentOpening::Package, "", 0},
    FileFormat{".docm", DocumentOpening::Package, "", 0},
    FileFormat{".dotx", DocumentOpening::Package, "", 0},
    FileFormat{".dotm", DocumentOpening::Package, "", 0},
    FileFormat{".doc", DocumentOpening::OfficeRoundTrip, "MS Word 97", 1},
    FileFormat{".dot", DocumentOpening::OfficeRoundTrip, "MS Word 97 Vorlage", 1},
    FileFormat{".rtf", DocumentOpening::OfficeRoundTrip, "Rich Text Format", 1},
    FileFormat{".odt", DocumentOpening::OfficeRoundTrip, "writer8", 2},
    FileFormat{".txt", DocumentOpening::PlainText, "", 3},
    FileFormat{".ans", DocumentOpening::PlainText, "", 3},
    FileFormat{".asc", DocumentOpening::PlainText, "", 3},
    FileFormat{".wri", DocumentOpening::OfficeRoundTrip, "", 4},
    FileFormat{".wpd", DocumentOpening::OfficeRoundTrip, "", 4},
    FileFormat{".wps", DocumentOpening::OfficeRoundTrip, "", 4},
    FileFormat{".mcw", DocumentOpening::OfficeRoundTrip, "", 4},
};

// The groups are numbered from 0 without a gap, in table order, so that group 0 is the default.
inline constexpr bool fileTypeGroupsInOrder() {
    int last = 0;
    for (const FileFormat& f : kDocumentFormats) {
        if (f.fileTypeGroup != last && f.fileTypeGroup != last + 1) return false;
        last = f.fileTypeGroup;
    }
    return kDocumentFormats.front().fileTypeGroup == 0;
}
static_assert(fileTypeGroupsInOrder());

// The format of a path by its extension (any letter case); nullptr for any other file.
const FileFormat* fileFormatOf(const std::filesystem::path& path);

// The File Type patterns, one per group in group order ("*.docx;*.docm;*.dotx;*.dotm", ...); the
// first is the pattern a new project and the command line start with.
const std::vector<std::u16string>& fileTypePatterns();

// Every format's extension without its dot, joined by ";" ("docx;docm;...;mcw"): what a path
// list may name.
const std::u16string& documentExtensions();

// The extensions of the formats opened one way, with their dots, joined by ", " (".txt, .ans, .asc").
std::string extensionsOpenedAs(DocumentOpening opening);

}  // namespace tarnwick
