/*
 * Records tracked changes in WordprocessingML. It reads the revision and protection settings,
 * hands out revision ids, and wraps content in w:del and w:ins elements stamped with id, author
 * and date. A deletion first isolates the content in a run of its own, splitting its run and
 * copying its formatting, then wraps that run in a w:del; content inside the same author's
 * insertion is simply removed. openInsertion lifts a placeholder out of any runs and insertions
 * around it before wrapping it in a new w:ins. Paragraph marks carry their own w:ins and w:del
 * inside the mark's properties, and everyoneRanges turns permission markers into merged position
 * ranges.
 */
#include "word/story/Revisions.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

#include "word/package/Package.h"
#include "word/story/XmlText.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {

using xml::Tag;

namespace {

// The attribute of an element by local name, whatever prefix the file gives it.
pugi::xml_attribute attributeNamed(pugi::xml_node n, std::string_view local) {
    for (pugi::xml_attribute a : n.attributes())
        if (xml::localName(a.name()) == local) return a;
    return pugi::xml_attribute();
}

// ST_OnOff: absent means on.
bool onOff(pugi::xml_node n, std::string_view attribute) {
    pugi::xml_attribute a = attributeNamed(n, attribute);
    if (!a) return true;
    std::string_view v = a.value();
    // Any value other than these three counts as on.
    return v != "0" && v != "false" && v != "off";
}

// Parses the whole string as a decimal int64, else nullopt. Example: "42" gives 42 and "-3" gives
// -3, while "42a", "+5" and a value too large for int64 give nullopt.
std::optional<int64_t> integer(const char* s) {
    int64_t v = 0;
    const char* end = s + std::strlen(s);
    auto [p, ec] = std::from_chars(s, end, v);
    if (ec != std::errc() || p != end || s == end) return std::nullopt;
    return v;
}

// Whether a run (or wrapper) has content other than its properties on one side of child.
bool contentBefore(pugi::xml_node child, const xml::TagNames& names) {
    // rPr does not count, so a run that holds only its properties before child has nothing before
    // it.
    for (pugi::xml_node c = child.previous_sibling(); c; c = c.previous_sibling())
        if (c.type() == pugi::node_element && names.tag(c) != Tag::RPr) return true;
    return false;
}
bool contentAfter(pugi::xml_node child) {
    for (pugi::xml_node c = child.next_sibling(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return true;
    return false;
}

// A copy of a run's or wrapper's start tag (attributes, and a run's w:rPr) after it.
pugi::xml_node shellAfter(pugi::xml_node x, const xml::TagNames& names) {
    // The twin copies the attributes as they are, an id among them; a caller that needs a distinct
    // revision id sets a new one, as openInsertion does.
    pugi::xml_node twin = x.parent().insert_child_after(x.name(), x);
    for (pugi::xml_attribute a : x.attributes()) twin.append_attribute(a.name()) = a.value();
    if (names.tag(x) == Tag::R)
        if (pugi::xml_node rPr = x.child(names.rPr.c_str())) twin.append_copy(rPr);
    return twin;
}

// Everything after child moves into a twin of its parent placed after the parent.
pugi::xml_node splitAfter(pugi::xml_node child, const xml::TagNames& names) {
    pugi::xml_node parent = child.parent();
    pugi::xml_node twin = shellAfter(parent, names);
    for (pugi::xml_node c = child.next_sibling(); c;) {
        pugi::xml_node following = c.next_sibling();
        twin.append_move(c);
        c = following;
    }
    return twin;
}

// The run that holds content alone (its formatting copied where the run is split).
pugi::xml_node isolate(pugi::xml_node content, const xml::TagNames& names) {
    // Example: run [rPr, t1, tab, t2] with content tab first becomes [rPr, t1, tab] and [rPr, t2],
    // then tab moves into a run of its own: [rPr, t1], [rPr, tab], [rPr, t2]. A run with no other
    // content is not split.
    if (contentAfter(content)) splitAfter(content, names);
    pugi::xml_node run = content.parent();
    if (!contentBefore(content, names)) return run;
    pugi::xml_node own = shellAfter(run, names);
    own.append_move(content);
    return own;
}

bool insertedBy(pugi::xml_node n, const std::string& author, const xml::TagNames& names) {
    // Only the w:ins directly holding the run counts, and only when it is the same author's;
    // content in another author's insertion is deleted like any other text.
    return names.tag(n) == Tag::Ins && attributeNamed(n, "author").value() == author;
}

// The paragraph mark's run properties, created where the schema puts them.
pugi::xml_node markProperties(pugi::xml_node p, const xml::TagNames& names) {
    pugi::xml_node pPr = p.child(names.pPr.c_str());
    // A new pPr goes first in the paragraph.
    if (!pPr) pPr = p.prepend_child(names.pPr.c_str());
    pugi::xml_node rPr = pPr.child(names.rPr.c_str());
    if (rPr) return rPr;
    // rPr goes before sectPr if there is one, else before pPrChange, else at the end.
    for (const char* later : {"sectPr", "pPrChange"})
        if (pugi::xml_node ref = pPr.child(names.q(later).c_str()))
            return pPr.insert_child_before(names.rPr.c_str(), ref);
    return pPr.append_child(names.rPr.c_str());
}

}  // namespace

// Later elements override earlier ones; an edit value not listed here leaves the restriction as it
// was.
RevisionSettings readRevisionSettings(pugi::xml_node settings) {
    RevisionSettings out;
    for (pugi::xml_node c : settings.children()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view ln = xml::localName(c.name());
        if (ln == "trackRevisions") {
            out.trackRevisions = onOff(c, "val");
        } else if (ln == "documentProtection") {
            pugi::xml_attribute enforcement = attributeNamed(c, "enforcement");
            // onOff treats an absent attribute as on, so its presence is checked first: protection
            // without enforcement restricts nothing.
            if (!enforcement || !onOff(c, "enforcement")) continue;
            std::string_view edit = attributeNamed(c, "edit").value();
            if (edit == "readOnly")
                out.restriction = EditRestriction::ReadOnly;
            else if (edit == "comments")
                out.restriction = EditRestriction::Comments;
            else if (edit == "trackedChanges")
                out.restriction = EditRestriction::TrackedChanges;
            else if (edit == "forms")
                out.restriction = EditRestriction::Forms;
        }
    }
    return out;
}

// Revision ids must differ from every id the document already uses; the
// first new revision scans the WordprocessingML parts for the largest.
int64_t Revisions::nextId() {
    // The scan runs only on the first call; later calls count up from the stored value.
    if (!mNextId) {
        int64_t largest = 0;
        if (mPackage) {
            for (const std::string& name : mPackage->partNames()) {
                if (mPackage->contentType(name).find("wordprocessingml") == std::string::npos) continue;
                Part* part = mPackage->part(name);
                pugi::xml_document* doc = nullptr;
                try {
                    doc = &part->xml();
                } catch (...) {
                    continue;  // a part we cannot read is one we never write
                }
                struct Walker : pugi::xml_tree_walker {
                    int64_t* largest;
                    // Every attribute with the local name id counts, on whatever element holds it,
                    // and values that are not whole integers are skipped. Example: ids 3, 17 and x
                    // give 18 as the first new id, then 19.
                    bool for_each(pugi::xml_node& n) override {
                        for (pugi::xml_attribute a : n.attributes())
                            if (xml::localName(a.name()) == "id")
                                if (auto v = integer(a.value()); v && *v > *largest) *largest = *v;
                        return true;
                    }
                } walker;
                walker.largest = &largest;
                doc->traverse(walker);
            }
        }
        // Without a package, or with no numeric id above zero, ids start at 1.
        mNextId = largest + 1;
    }
    return (*mNextId)++;
}

void Revisions::stamp(pugi::xml_node element, const xml::TagNames& names) {
    // The old id, author and date under the document's prefix are dropped first, so a copied
    // element never ends up with two of each; the new id comes from nextId.
    for (const char* local : {"id", "author", "date"}) element.remove_attribute(names.q(local).c_str());
    element.append_attribute(names.q("id").c_str()) = std::to_string(nextId()).c_str();
    element.append_attribute(names.q("author").c_str()) = mAuthor.c_str();
    element.append_attribute(names.q("date").c_str()) = mDate.c_str();
}

pugi::xml_node Revisions::add(pugi::xml_node parent, pugi::xml_node ref, const char* local,
                              const xml::TagNames& names) {
    // A null ref appends the new element at the end of parent.
    pugi::xml_node n =
        ref ? parent.insert_child_before(names.q(local).c_str(), ref) : parent.append_child(names.q(local).c_str());
    stamp(n, names);
    return n;
}

void recordDeletion(pugi::xml_node content, Revisions& revisions, const xml::TagNames& names) {
    pugi::xml_node run = content.parent();
    // Deleting part of one's own insertion leaves no trace: the content just goes, and pruneEmpty
    // is given the run it leaves.
    if (insertedBy(run.parent(), revisions.author(), names)) {
        run.remove_child(content);
        pruneEmpty(run, names);
        return;
    }
    // Otherwise the content gets a run of its own, which moves into a new w:del placed where the
    // run stood. Text and field code are renamed so they read as deleted; other content keeps its
    // name.
    pugi::xml_node own = isolate(content, names);
    pugi::xml_node del = revisions.add(own.parent(), own, "del", names);
    del.append_move(own);
    Tag t = names.tag(content);
    if (t == Tag::T)
        content.set_name(names.q("delText").c_str());
    else if (t == Tag::InstrText)
        content.set_name(names.q("delInstrText").c_str());
}

bool recordMarkDeletion(pugi::xml_node p, Revisions& revisions, const xml::TagNames& names) {
    pugi::xml_node rPr = markProperties(p, names);
    pugi::xml_node ins = rPr.child(names.q("ins").c_str());
    // For a mark the same author inserted, nothing is recorded and false is returned. Otherwise a
    // stamped w:del goes after an existing w:ins, else first in the mark properties, and true is
    // returned.
    if (ins && insertedBy(ins, revisions.author(), names)) return false;
    pugi::xml_node del =
        ins ? rPr.insert_child_after(names.q("del").c_str(), ins) : rPr.prepend_child(names.q("del").c_str());
    revisions.stamp(del, names);
    return true;
}

void recordMarkInsertion(pugi::xml_node p, Revisions& revisions, const xml::TagNames& names) {
    pugi::xml_node rPr = markProperties(p, names);
    // A mark that already has a w:ins, by any author, is left as it is.
    if (rPr.child(names.q("ins").c_str())) return;
    revisions.stamp(rPr.prepend_child(names.q("ins").c_str()), names);
}

pugi::xml_node openInsertion(pugi::xml_node placeholder, Revisions& revisions, const xml::TagNames& names) {
    // The formatting source is taken before the placeholder moves: the run's rPr or, outside a
    // run, the enclosing paragraph's mark properties when it has them.
    pugi::xml_node parent = placeholder.parent();
    pugi::xml_node rPrSource;
    if (names.tag(parent) == Tag::R) {
        rPrSource = parent.child(names.rPr.c_str());
    } else {
        pugi::xml_node p = parent;
        while (p && names.tag(p) != Tag::P) p = p.parent();
        if (p)
            if (pugi::xml_node pPr = p.child(names.pPr.c_str())) rPrSource = pPr.child(names.rPr.c_str());
    }
    // New text never goes inside a run's text or inside another revision.
    for (Tag t = names.tag(parent); t == Tag::R || t == Tag::Ins; t = names.tag(parent)) {
        if (!contentAfter(placeholder)) {
            parent.parent().insert_move_after(placeholder, parent);
        } else if (!contentBefore(placeholder, names)) {
            parent.parent().insert_move_before(placeholder, parent);
        } else {
            pugi::xml_node twin = splitAfter(placeholder, names);
            if (t == Tag::Ins) attributeNamed(twin, "id").set_value(std::to_string(revisions.nextId()).c_str());
            parent.parent().insert_move_after(placeholder, parent);
        }
        pruneEmpty(parent, names);  // a run or insertion the placeholder alone kept
        parent = placeholder.parent();
    }
    // The deletion comes first and the insertion after it, in the order Word writes a replacement.
    while (pugi::xml_node next = placeholder.next_sibling()) {
        if (names.tag(next) != Tag::Del) break;
        parent.insert_move_after(placeholder, next);
    }
    pugi::xml_node ins = revisions.add(parent, placeholder, "ins", names);
    ins.append_move(placeholder);
    // This is the formatting source found before the moves, and it may be null.
    return rPrSource;
}

bool isDeletedMark(pugi::xml_node p, const xml::TagNames& names) {
    pugi::xml_node pPr = p.child(names.pPr.c_str());
    pugi::xml_node rPr = pPr ? pPr.child(names.rPr.c_str()) : pugi::xml_node();
    // A mark that is deleted or moved away counts as deleted.
    return rPr && (rPr.child(names.q("del").c_str()) || rPr.child(names.q("moveFrom").c_str()));
}

std::vector<std::pair<uint32_t, uint32_t>> everyoneRanges(const std::vector<Marker>& markers,
                                                          const xml::TagNames& names) {
    // Open grants are kept by id. A second start with an id already open is ignored, and an end
    // with no matching open start, such as one closing another group's grant, is dropped.
    std::map<std::string, uint32_t> open;
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const Marker& m : markers) {
        Tag t = names.tag(m.node);
        std::string id = attributeNamed(m.node, "id").value();
        if (t == Tag::PermStart && std::string_view(attributeNamed(m.node, "edGrp").value()) == "everyone") {
            open.emplace(id, m.position);
        } else if (t == Tag::PermEnd) {
            if (auto it = open.find(id); it != open.end()) {
                out.emplace_back(it->second, m.position);
                open.erase(it);
            }
        }
    }
    // A range its end never closes runs to the story's end, as Word reads it.
    for (const auto& [id, start] : open) out.emplace_back(start, UINT32_MAX);
    // Nested or overlapping grants are one range, so no text is searched twice.
    std::sort(out.begin(), out.end());
    // Example after sorting: (5, 20), (10, 15), (20, 30) become (5, 30); ranges that only touch
    // are joined as well.
    std::vector<std::pair<uint32_t, uint32_t>> merged;
    for (auto r : out) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

}  // namespace tarnwick::word
