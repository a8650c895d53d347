/*
 * Finds a master document's sub-documents once, at construction, and opens each one lazily as a
 * Document of its own. The constructor walks the main body, looks up each w:subDoc's r:id among
 * the main part's relationships, and turns the target into a path with subdocumentPath. mOpened
 * runs parallel to mPaths and holds each Document once Item has opened it with the stored
 * passwords and the master's revision identity. Range simply delegates to Item.
 */
#include "word/objects/Subdocuments.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

#include "base/TextCompare.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/objects/DocumentParts.h"
#include "word/objects/Fields.h"
#include "word/package/Package.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

using xml::Ns;

// Value of one hexadecimal digit in either case, or -1 for any other character.
int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" followed by two hex digits becomes one byte ("%20" becomes a blank, and UTF-8 sequences are
// rebuilt byte by byte). A "%" without two hex digits stays literal. Literal backslashes become
// "/", while an escaped "%5C" stays a backslash.
std::string percentDecoded(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i] == '\\' ? '/' : s[i]);
        }
    }
    return out;
}

}  // namespace

std::filesystem::path subdocumentPath(const std::filesystem::path& masterPath, std::string_view target) {
    std::string t(target);
    bool uri = false;
    for (std::string_view scheme : {"file:///", "file://", "file:"}) {
        if (text::equalsAsciiIgnoringCase(std::string_view(t).substr(0, scheme.size()), scheme)) {
            t = t.substr(scheme.size());
            uri = true;
            break;
        }
    }
    std::string decoded = percentDecoded(t);
    if (uri && (decoded.empty() || decoded[0] != '/')) decoded.insert(decoded.begin(), '/');
    std::filesystem::path p(decoded);
    // Master "/docs/master.docx" with target "parts\\ch1.docx" gives "/docs/parts/ch1.docx";
    // lexically_normal folds "." and "..".
    if (p.is_relative()) p = masterPath.parent_path() / p;
    return p.lexically_normal();
}

Subdocuments::Subdocuments(Document& master, std::u16string openPassword, std::u16string writePassword)
    : mMasterPath(master.FullName()),
      mMasterRevisions(&master.revisions()),
      mOpenPassword(std::move(openPassword)),
      mWritePassword(std::move(writePassword)) {
    // Without a package or a body, Count is 0.
    if (!parts::hasPackage(master)) return;
    PartXml mainPart = parts::main(master);
    auto body = xml::child(mainPart.root(), Ns::W, "body");
    if (!body) return;
    auto rels = master.package()->relationships(master.mainPartName());
    xml::walk(body, [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element || outsideStory(n)) return false;
        if (!xml::is(n, Ns::W, "subDoc")) return true;
        std::string_view id = xml::attr(n, Ns::R, "id").value();
        // A w:subDoc whose r:id matches no relationship adds no entry, so the numbering counts
        // only resolved sub-documents.
        for (const auto& r : rels)
            if (r.id == id) {
                mPaths.push_back(subdocumentPath(mMasterPath, r.target));
                break;
            }
        return false;
    });
    // One empty slot per path; Item fills a slot on first use.
    mOpened.resize(mPaths.size());
}

Subdocuments::~Subdocuments() = default;

const std::filesystem::path& Subdocuments::Path(int index) const {
    if (index < 1 || index > Count())
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    return mPaths[static_cast<size_t>(index - 1)];
}

Document& Subdocuments::Item(int index) {
    // Path validates the index first, so the slot lookup below stays in range.
    const auto& path = Path(index);
    auto& slot = mOpened[static_cast<size_t>(index - 1)];
    if (!slot) {
        // With an error_code, equivalent returns false when either path cannot be examined, for
        // example a missing sub-document file, so that case goes on to the open.
        std::error_code ec;
        // A master that names itself would be opened twice and overwrite its own changes.
        if (std::filesystem::equivalent(path, mMasterPath, ec))
            throw EngineError(kErrOpenFailed, "The sub-document is the master document itself.");
        // If the open throws, the slot stays empty and a later call tries again.
        slot = std::make_unique<Document>(path, mOpenPassword, mWritePassword);
        // A sub-document that tracks changes names the run's author and date, as its master does.
        slot->revisions().setIdentity(mMasterRevisions->author(), mMasterRevisions->date());
    }
    return *slot;
}

// Repeated calls give ranges over the same cached Document.
word::Range Subdocuments::Range(int index) {
    return Item(index).Range();
}

}  // namespace tarnwick::word
