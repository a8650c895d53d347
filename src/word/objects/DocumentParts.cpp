/*
 * Finds the XML parts of a package document, by name or by relationship type, and returns each as
 * a PartXml. Each PartXml carries a callback that marks that part changed on the Document. Every
 * function first checks hasPackage, so a plain-text document gets empty results. storyParts
 * gathers the main part and the story parts the main part points to. invalidateStories drops
 * cached story maps after XML edits made outside the story layer.
 */
#include "word/objects/DocumentParts.h"

#include <string>

#include "word/Document.h"
#include "word/package/Package.h"
#include "word/story/Story.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word::parts {
bool hasPackage(Document& document) {
    return document.format() == DocumentFormat::Package && document.package() != nullptr;
}

PartXml byName(Document& document, std::string_view partName) {
    if (!hasPackage(document) || partName.empty() || !document.package()->part(partName)) return {};
    std::string name(partName);
    Document* doc = &document;
    // The callback holds a copy of the name and a pointer to the Document, so the Document must
    // outlive the PartXml. Each edit through the PartXml then marks this part for writing.
    return PartXml{&document.partXml(name), [doc, name] { doc->markPartChanged(name); }};
}

PartXml main(Document& document) {
    if (!hasPackage(document)) return {};
    return byName(document, document.mainPartName());
}

PartXml relationshipsOf(Document& document, std::string_view sourcePart) {
    if (!hasPackage(document)) return {};
    return byName(document, Package::relsPartName(sourcePart));
}

PartXml packageRelated(Document& document, std::string_view typeTail) {
    if (!hasPackage(document)) return {};
    for (const Relationship& r : document.package()->relationships("")) {
        // Only the first non-external relationship whose type ends with typeTail counts. If its
        // target part is missing, byName returns an empty PartXml and later matches are not tried.
        if (r.external || !xml::endsWith(r.type, typeTail)) continue;
        return byName(document, Package::resolveTarget("", r.target));
    }
    return {};
}

PartXml mainRelated(Document& document, std::string_view typeTail) {
    if (!hasPackage(document)) return {};
    const std::string& mainName = document.mainPartName();
    for (const Relationship& r : document.package()->relationships(mainName)) {
        if (r.external || !xml::endsWith(r.type, typeTail)) continue;
        return byName(document, Package::resolveTarget(mainName, r.target));
    }
    return {};
}

std::vector<PartXml> storyParts(Document& document) {
    std::vector<PartXml> out;
    if (!hasPackage(document)) return out;
    const std::string& mainName = document.mainPartName();
    out.push_back(main(document));
    // seen starts with the main part, so each part is added only once. This holds when a
    // relationship points back at the main part or two relationships point at one header.
    std::vector<std::string> seen{mainName};
    for (const char* tail : {"/header", "/footer", "/footnotes", "/endnotes", "/comments"}) {
        for (const Relationship& r : document.package()->relationships(mainName)) {
            if (r.external || !xml::endsWith(r.type, tail)) continue;
            std::string name = Package::resolveTarget(mainName, r.target);
            if (name.empty() || !document.package()->part(name)) continue;
            bool dup = false;
            for (const auto& s : seen) dup = dup || s == name;
            if (dup) continue;
            seen.push_back(name);
            // An exception from byName drops only that part; the main part and the other story
            // kinds are still returned.
            try {
                out.push_back(byName(document, name));
            } catch (const std::exception&) {
                // A damaged part of that kind has no bookmarks to offer.
            }
        }
    }
    return out;
}

void invalidateStories(Document& document) {
    if (!hasPackage(document)) return;
    // Every story of these five kinds is invalidated, not only the stories whose parts changed.
    for (StoryKind k :
         {StoryKind::Main, StoryKind::Header, StoryKind::Footer, StoryKind::TextBox, StoryKind::FieldCode})
        for (Story* s : document.stories(k)) s->invalidate();
}

}  // namespace tarnwick::word::parts
