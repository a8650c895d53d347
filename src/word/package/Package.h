#pragma once
// An OPC package (the zip of a .docx/.docm/.dotx/.dotm) held in memory.
//
// Opening reads only the zip directory. A part is inflated when its bytes are
// asked for and parsed when its XML is asked for. Saving copies every entry
// whose part was not marked changed as its raw compressed bytes (headers
// included), and re-serialises only the changed parts, keeping entry order.
#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/package/InflateBudget.h"

namespace tarnwick::word {

class ZipArchive;

// One relationship of a .rels part.
struct Relationship {
    std::string id;
    std::string type;    // the full type URI (Transitional or Strict)
    std::string target;  // as stored (relative URI, or an outside address)
    bool external = false;
};

class Part {
public:
    // Entry name without a leading '/' ("word/document.xml").
    const std::string& name() const { return mName; }

    // The inflated bytes. Throws EngineError when the entry is damaged or
    // inflates beyond the engine's size bound.
    const std::string& bytes();
    // The parsed XML (declaration, namespaces, prefixes, white space and
    // unknown markup kept). Throws EngineError when it is not well formed.
    pugi::xml_document& xml();
    bool isParsed() const { return mXml != nullptr; }

    // The part will be written again on save (from its XML when parsed,
    // otherwise from bytes set with setBytes).
    void markChanged() {
        mChanged = true;
        ++mEdits;
    }
    bool changed() const { return mChanged; }
    // Moves on with every markChanged or setBytes, so what was read from the part knows when it is stale.
    uint64_t edits() const { return mEdits; }
    // Replaces the part's content with raw bytes (drops a parsed tree).
    void setBytes(std::string bytes);

    // The serialised content of a changed part (what save writes).
    std::string serialise() const;

private:
    friend class Package;
    Part(class Package& package, std::string name, int entry)
        : mPackage(&package), mName(std::move(name)), mEntry(entry) {}

    class Package* mPackage;
    std::string mName;
    int mEntry;  // index into the zip directory; -1 for a part added in memory
    bool mLoaded = false;
    bool mChanged = false;
    bool mHadBom = false;
    uint64_t mEdits = 0;
    std::string mBytes;
    std::unique_ptr<pugi::xml_document> mXml;
};

class Package {
public:
    // Reads the zip directory of the bytes. Throws EngineError with a clear
    // description for a damaged zip (bad directory, unsupported method,
    // duplicate names, entries beyond the size bounds).
    static std::unique_ptr<Package> fromBytes(std::string bytes);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // The part with that name (ASCII case ignored; a leading '/' allowed), or nullptr.
    Part* part(std::string_view name);
    bool hasPart(std::string_view name) const;
    // Every part name, in entry order.
    std::vector<std::string> partNames() const;
    // A new part appended after the existing entries (with a content type
    // override when contentType is not empty). Throws when the name exists.
    Part& addPart(std::string_view name, std::string bytes, std::string_view contentType);

    // The relationships of a source part ("" = the package itself). The .rels
    // part is read once and again only after it is marked changed; the list
    // stays valid until then.
    const std::vector<Relationship>& relationships(std::string_view sourcePart);
    // The .rels part name of a source part ("word/_rels/document.xml.rels", "_rels/.rels").
    static std::string relsPartName(std::string_view sourcePart);
    // An internal target resolved against the source part's folder ("" when it leaves the package).
    static std::string resolveTarget(std::string_view sourcePart, std::string_view target);
    // The part that a relationship of sourcePart with that id points to (nullptr when external or absent).
    Part* relatedPart(std::string_view sourcePart, std::string_view relationshipId);

    // The content type of a part ([Content_Types].xml: Override, else Default by extension).
    std::string contentType(std::string_view partName);
    // The main document part (officeDocument relationship of the package,
    // Transitional or Strict). Throws EngineError when absent.
    std::string mainPartName();

    // The bytes the package was read from.
    const std::string& sourceBytes() const;

    // The bytes of a complete new zip: unchanged entries copied raw, changed
    // parts deflated anew, entry order kept, new parts at the end.
    std::string write();

    // Size bounds against zip bombs (per part and for the whole package).
    static constexpr uint64_t kMaxPartSize = 512ull << 20;
    static constexpr uint64_t kMaxTotalSize = 2048ull << 20;

private:
    friend class Part;
    Package() = default;
    std::string inflateEntry(int entry);

    // The relationships read so far, by source part.
    struct RelationshipList {
        Part* part = nullptr;  // the .rels part (nullptr: the source has none)
        bool read = false;
        uint64_t edits = 0;  // its edits() when read
        std::vector<Relationship> list;
    };

    std::unique_ptr<ZipArchive> mZip;
    InflateBudget mBudget;
    std::vector<std::unique_ptr<Part>> mParts;
    std::optional<std::string> mMainPart;
    std::map<std::string, RelationshipList, std::less<>> mRelationships;
};

}  // namespace tarnwick::word
