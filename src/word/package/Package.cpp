/*
 * Holds a zip package in memory as a list of Part objects, one per directory entry in entry order.
 * Each part inflates its bytes on the first bytes() call and parses them on the first xml() call.
 * Package finds parts by name while ignoring ASCII case, and it reads and caches .rels
 * relationships per source part. It also resolves relationship targets and looks up content types
 * and the main document part. Editing code marks a part changed or replaces its bytes, and each
 * such step bumps the part's edit counter, which the relationship cache compares before reusing a
 * list.
 */
#include "word/package/Package.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "base/TextCompare.h"
#include "word/EngineError.h"
#include "word/package/PartEncoding.h"
#include "word/package/Zip.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

// The deflate level of re-written parts: the fastest level keeps saving
// cheap; the parts come out a little larger than Word's own.
constexpr int kDeflateLevel = 1;

// These flags keep CDATA, the declaration, the doctype, processing instructions, comments and
// whitespace-only text, so re-serialising a parsed part drops as little markup as pugixml allows.
constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_declaration |
                                 pugi::parse_doctype | pugi::parse_pi | pugi::parse_comments | pugi::parse_ws_pcdata;

// Removes every leading '/', so "/word/document.xml" and "//word/document.xml" both become
// "word/document.xml", the form in which entry names are compared.
std::string_view stripSlash(std::string_view name) {
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    return name;
}

// Turns each %XX with two hex digits (either letter case) into that byte; a '%' without two hex
// digits after it is copied as it stands, so "a%2" and "%4g" come out unchanged.
std::string percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// The officeDocument relationship type in its Transitional and Strict forms; mainPartName()
// accepts either.
const char* kOfficeDocumentTypes[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
};

}  // namespace

// --- Part ---------------------------------------------------------------------

const std::string& Part::bytes() {
    // mLoaded makes inflation happen at most once, even when it yields an empty string; a part
    // with mEntry -1 never reaches the zip, and its bytes are those given to setBytes.
    if (!mLoaded) {
        if (mEntry >= 0) mBytes = mPackage->inflateEntry(mEntry);
        mLoaded = true;
    }
    return mBytes;
}

pugi::xml_document& Part::xml() {
    if (!mXml) {
        const std::string& b = bytes();
        // The UTF-8 byte order mark is remembered so that serialise() writes one back exactly when
        // the source had one.
        mHadBom = b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF &&
                  static_cast<unsigned char>(b[1]) == 0xBB && static_cast<unsigned char>(b[2]) == 0xBF;
        auto doc = std::make_unique<pugi::xml_document>();
        pugi::xml_parse_result r = doc->load_buffer(b.data(), b.size(), kParseFlags, pugi::encoding_auto);
        if (!r)
            throw EngineError(kErrOpenFailed, "The document is damaged: the part " + mName +
                                                  " is not well-formed XML (" + r.description() + " at byte " +
                                                  std::to_string(r.offset) + ").");
        if (!doc->document_element())
            throw EngineError(kErrOpenFailed, "The document is damaged: the part " + mName + " has no root element.");
        // The check runs only after a successful parse, against the raw bytes and the encoding the
        // parser chose.
        checkPartEncoding(b, r.encoding, mName);
        // A changed part is written as UTF-8 whatever it was read in; its declaration must say so.
        if (r.encoding != pugi::encoding_utf8) declareUtf8(*doc);
        // The tree is stored only after every check passes, so a throwing call leaves the part
        // unparsed and the next call parses again.
        mXml = std::move(doc);
    }
    return *mXml;
}

// Dropping the tree makes the next xml() parse the new bytes; the edit count also moves, so
// relationships read from this part are read again.
void Part::setBytes(std::string bytes) {
    mBytes = std::move(bytes);
    mLoaded = true;
    mXml.reset();
    mChanged = true;
    ++mEdits;
}

// An unparsed part returns its bytes as they are; a parsed one is written from its tree as raw
// UTF-8, and format_no_declaration stops pugixml adding a declaration of its own, so the kept one
// (or its absence) is what appears.
std::string Part::serialise() const {
    if (!mXml) return mBytes;
    StringWriter w;
    w.out.reserve(mBytes.size() + mBytes.size() / 8 + 64);
    unsigned flags = pugi::format_raw | pugi::format_no_declaration;
    if (mHadBom) flags |= pugi::format_write_bom;
    mXml->save(w, "", flags, pugi::encoding_utf8);
    return std::move(w.out);
}

// --- Package ------------------------------------------------------------------

Package::~Package() = default;

std::unique_ptr<Package> Package::fromBytes(std::string bytes) {
    std::unique_ptr<Package> pkg(new Package());
    pkg->mZip = std::make_unique<ZipArchive>(std::move(bytes));
    uint64_t total = 0;
    bool tooLarge = false;
    const auto& entries = pkg->mZip->entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Compared before adding: zip64 sizes up to 2^64-1 would wrap the sum.
        if (entries[i].uncompressedSize > kMaxTotalSize - total) tooLarge = true;
        // Once the bound is passed the sum stops growing; with entries of 1500 MiB and 600 MiB,
        // 600 exceeds 2048 - 1500 = 548, so the flag is set and the package is refused after the
        // loop.
        if (!tooLarge) total += entries[i].uncompressedSize;
        pkg->mParts.push_back(std::unique_ptr<Part>(new Part(*pkg, entries[i].name, static_cast<int>(i))));
    }
    if (tooLarge)
        throw EngineError(
            kErrOpenFailed,
            "The document is damaged or too large: its parts would inflate beyond the engine's size limit.");
    return pkg;
}

std::string Package::inflateEntry(int entry) {
    // Before inflating, the declared size is drawn from mBudget; a part above kMaxPartSize skips
    // the draw and goes straight to inflate, whose own bound check refuses it.
    const ZipEntry& e = mZip->entries()[static_cast<size_t>(entry)];
    // A part beyond the per-part bound is refused by inflate with its own message.
    if (e.uncompressedSize <= kMaxPartSize) mBudget.draw(e.uncompressedSize, e.name);
    return mZip->inflate(static_cast<size_t>(entry), kMaxPartSize);
}

// A linear scan, one comparison per part; names are unique ignoring case because the zip reader
// refuses such duplicates and addPart checks hasPart.
Part* Package::part(std::string_view name) {
    name = stripSlash(name);
    for (auto& p : mParts)
        if (text::equalsAsciiIgnoringCase(p->name(), name)) return p.get();
    return nullptr;
}

bool Package::hasPart(std::string_view name) const {
    name = stripSlash(name);
    for (const auto& p : mParts)
        if (text::equalsAsciiIgnoringCase(p->name(), name)) return true;
    return false;
}

std::vector<std::string> Package::partNames() const {
    std::vector<std::string> names;
    names.reserve(mParts.size());
    for (const auto& p : mParts) names.push_back(p->name());
    return names;
}

Part& Package::addPart(std::string_view name, std::string bytes, std::string_view contentType) {
    name = stripSlash(name);
    if (hasPart(name)) throw EngineError(kErrBadValue, "The part " + std::string(name) + " exists already.");
    auto p = std::unique_ptr<Part>(new Part(*this, std::string(name), -1));
    p->setBytes(std::move(bytes));
    Part& added = *p;
    // Pushed before the cache refresh below so that part() can find it when it is a .rels part;
    // cached sources that had none pick it up and, their read flag still false, read it on next
    // use.
    mParts.push_back(std::move(p));
    // A source that had no relationships may have them now.
    for (auto& [source, cached] : mRelationships)
        if (!cached.part) cached.part = part(relsPartName(source));
    if (!contentType.empty()) {
        Part* types = part("[Content_Types].xml");
        if (!types) throw EngineError(kErrBadValue, "The package has no content types.");
        pugi::xml_node root = types->xml().document_element();
        std::string prefix;
        const char* rn = root.name();
        // The new element takes the root's namespace prefix: a root named "ct:Types" gets
        // "ct:Override" children, and an unprefixed root gets plain "Override".
        if (const char* colon = std::strchr(rn, ':')) prefix.assign(rn, colon + 1);
        pugi::xml_node o = root.append_child((prefix + "Override").c_str());
        o.append_attribute("PartName") = ("/" + std::string(name)).c_str();
        o.append_attribute("ContentType") = std::string(contentType).c_str();
        // Editing a tree does not mark its part; this makes write() re-serialise
        // [Content_Types].xml and bumps its edit count.
        types->markChanged();
    }
    return added;
}

// Example: "foo.xml", which has no folder, gives "_rels/foo.xml.rels".
std::string Package::relsPartName(std::string_view sourcePart) {
    sourcePart = stripSlash(sourcePart);
    if (sourcePart.empty()) return "_rels/.rels";
    size_t slash = sourcePart.rfind('/');
    std::string folder = slash == std::string_view::npos ? "" : std::string(sourcePart.substr(0, slash + 1));
    std::string file = std::string(slash == std::string_view::npos ? sourcePart : sourcePart.substr(slash + 1));
    return folder + "_rels/" + file + ".rels";
}

// Example: source "word/document.xml" with target "../customXml/item1.xml" becomes
// "word/../customXml/item1.xml"; ".." drops "word", leaving "customXml/item1.xml". Decoding comes
// before splitting, so a decoded '/' also separates segments.
std::string Package::resolveTarget(std::string_view sourcePart, std::string_view target) {
    std::string t = percentDecode(target);
    std::vector<std::string> parts;
    // A leading '/' makes the target relative to the package root, so the source folder is not
    // used.
    if (!t.empty() && t.front() == '/') {
        t.erase(0, 1);
    } else {
        sourcePart = stripSlash(sourcePart);
        size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos) t = std::string(sourcePart.substr(0, slash + 1)) + t;
    }
    std::stringstream ss(t);
    std::string seg;
    while (std::getline(ss, seg, '/')) {
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            // A ".." with nothing left to climb leaves the package; source "" with target "../x"
            // gives "".
            if (parts.empty()) return "";
            parts.pop_back();
        } else {
            parts.push_back(seg);
        }
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}

// Entries are keyed by the source name as given and created on first use, with the .rels part
// looked up once; the list is rebuilt only when that part's edits() differs from the count saved
// at the last read.
const std::vector<Relationship>& Package::relationships(std::string_view sourcePart) {
    auto found = mRelationships.find(sourcePart);
    if (found == mRelationships.end())
        found = mRelationships
                    .emplace(std::string(sourcePart), RelationshipList{part(relsPartName(sourcePart)), false, 0, {}})
                    .first;
    RelationshipList& cached = found->second;
    Part* p = cached.part;
    if (!p) return cached.list;
    if (cached.read && p->edits() == cached.edits) return cached.list;
    std::vector<Relationship> rels;
    for (pugi::xml_node r : p->xml().document_element().children()) {
        // Any element whose local name is Relationship counts, prefixed or not; comments and other
        // elements are skipped.
        if (r.type() != pugi::node_element || xml::localName(r.name()) != "Relationship") continue;
        Relationship rel;
        rel.id = r.attribute("Id").value();
        rel.type = r.attribute("Type").value();
        rel.target = r.attribute("Target").value();
        // A missing TargetMode gives an empty value, which counts as internal.
        rel.external = text::equalsAsciiIgnoringCase(r.attribute("TargetMode").value(), "External");
        rels.push_back(std::move(rel));
    }
    cached.list = std::move(rels);
    cached.read = true;
    cached.edits = p->edits();
    return cached.list;
}

// Takes the first relationship with exactly that id; an external one gives nullptr without any
// part lookup.
Part* Package::relatedPart(std::string_view sourcePart, std::string_view relationshipId) {
    for (const Relationship& r : relationships(sourcePart)) {
        if (r.id != relationshipId) continue;
        if (r.external) return nullptr;
        return part(resolveTarget(sourcePart, r.target));
    }
    return nullptr;
}

// A matching Override is returned at once; otherwise the last matching Default wins, and "" means
// no match or no [Content_Types].xml.
std::string Package::contentType(std::string_view partName) {
    partName = stripSlash(partName);
    Part* types = part("[Content_Types].xml");
    if (!types) return "";
    std::string ext;
    size_t dot = partName.rfind('.');
    size_t slash = partName.rfind('/');
    // The extension comes only from the last segment: "word/media/image1.PNG" gives "PNG", matched
    // to "png" ignoring case, while "word/a.dir/file" gives none.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        ext = std::string(partName.substr(dot + 1));
    std::string byDefault;
    for (pugi::xml_node n : types->xml().document_element().children()) {
        if (n.type() != pugi::node_element) continue;
        std::string_view ln = xml::localName(n.name());
        if (ln == "Override" && text::equalsAsciiIgnoringCase(stripSlash(n.attribute("PartName").value()), partName))
            return n.attribute("ContentType").value();
        if (ln == "Default" && !ext.empty() && text::equalsAsciiIgnoringCase(n.attribute("Extension").value(), ext))
            byDefault = n.attribute("ContentType").value();
    }
    return byDefault;
}

// Only success is cached, so after a throw every later call checks again.
std::string Package::mainPartName() {
    if (mMainPart) return *mMainPart;
    if (!part("[Content_Types].xml"))
        throw EngineError(kErrOpenFailed, "The document is damaged: the package has no [Content_Types].xml.");
    if (!part("_rels/.rels"))
        throw EngineError(kErrOpenFailed, "The document is damaged: the package has no relationships (_rels/.rels).");
    for (const Relationship& r : relationships("")) {
        for (const char* type : kOfficeDocumentTypes) {
            if (r.type == type && !r.external) {
                std::string name = resolveTarget("", r.target);
                if (!part(name))
                    throw EngineError(kErrOpenFailed,
                                      "The document is damaged: its main part " + name + " is missing.");
                // Stores the part's own name, so the cached value has its stored case and no
                // leading '/' whatever the target said.
                mMainPart = part(name)->name();
                return *mMainPart;
            }
        }
    }
    throw EngineError(kErrOpenFailed, "The document is damaged: the package names no main document part.");
}

const std::string& Package::sourceBytes() const {
    return mZip->bytes();
}

std::string Package::write() {
    ZipWriter w;
    // Most entries are copied as they are; the changed ones come out a little larger at the fast level.
    w.reserve(mZip->bytes().size() + mZip->bytes().size() / 4 + 4096);
    const auto& entries = mZip->entries();
    for (const auto& p : mParts) {
        // An unchanged original entry keeps its compressed bytes, local header and directory
        // record; copyRaw rewrites only its offset.
        if (p->mEntry >= 0 && !p->mChanged) {
            w.copyRaw(*mZip, static_cast<size_t>(p->mEntry));
            continue;
        }
        // A changed original entry keeps its name, times and attributes; an added part borrows
        // version, time and attributes from the first entry.
        ZipEntry like;
        if (p->mEntry >= 0) {
            like = entries[static_cast<size_t>(p->mEntry)];
        } else {
            like.name = p->name();
            if (!entries.empty()) {
                like.versionMadeBy = entries.front().versionMadeBy;
                like.modTime = entries.front().modTime;
                like.modDate = entries.front().modDate;
                like.externalAttributes = entries.front().externalAttributes;
            } else {
                like.modDate = 0x21;  // 1980-01-01
            }
        }
        w.addDeflated(like, p->serialise(), kDeflateLevel);
    }
    return w.finish(mZip->comment());
}

}  // namespace tarnwick::word
