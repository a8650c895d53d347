/*
 * Keeps Word's bookmark collection over the XML trees of the story parts. refresh rebuilds the
 * list of visible names by scanning every part; each name appears once regardless of case, and the
 * list is sorted. Copy, Delete and Rename edit bookmarkStart and bookmarkEnd elements in place,
 * touch each part they change, and end with refresh so that Count and Name stay in step. Lookups
 * go through find, which gathers every start of a name across all parts. endOf pairs a start with
 * its end by id, and nextId picks an id above every one in use. Text rebuilds the visible
 * characters between a bookmark's start and end.
 */
#include "word/objects/Bookmarks.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "base/TextCompare.h"
#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/objects/Fields.h"
#include "word/xml/Glyphs.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

using xml::Ns;
using xml::Tag;

bool isStart(pugi::xml_node n) {
    return xml::is(n, Ns::W, "bookmarkStart");
}
bool isEnd(pugi::xml_node n) {
    return xml::is(n, Ns::W, "bookmarkEnd");
}

std::u16string nameOf(pugi::xml_node start) {
    return text::fromUtf8(xml::attr(start, Ns::W, "name").value());
}
std::string idOf(pugi::xml_node n) {
    return xml::attr(n, Ns::W, "id").value();
}

// Walks every element of a part, text-box copies included.
template <class F>
void eachElement(const PartXml& part, F&& f) {
    // A part with no root is skipped. The walk callback's result decides whether walk goes into a
    // node's children, and only elements are entered.
    auto root = part.root();
    if (!root) return;
    xml::walk(root, [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element) return false;
        f(n);
        return true;
    });
}

// The text between a bookmark's start and end as the story shows it: the
// same characters for the same elements, hidden text and field codes left out.
std::u16string bookmarkText(pugi::xml_node root, std::string_view id) {
    xml::TagNames names(xml::wordPrefix(root));
    // on turns true at the first start carrying the id. done turns true at the matching end, after
    // which the walk goes no further.
    bool on = false, done = false;
    std::u16string out;
    xml::walk(
        root,
        [&](pugi::xml_node n) {
            if (done || n.type() != pugi::node_element) return false;
            // Ids are compared as strings, exactly as stored in the attribute.
            if (isStart(n) && !on && idOf(n) == id) on = true;
            if (isEnd(n) && on && idOf(n) == id) {
                done = true;
                return false;
            }
            if (outsideStory(n)) return false;
            Tag t = names.tag(n);
            // Field codes, deleted text and hidden runs are skipped together with everything
            // inside them.
            if (t == Tag::InstrText || t == Tag::DelText || (t == Tag::R && xml::isHiddenRun(n, names))) return false;
            if (on) {
                if (t == Tag::T)
                    out += text::fromUtf8(n.text().get());
                else if (auto glyph = xml::glyphOf(n, t, names))
                    out += *glyph;
            }
            return true;
        },
        [&](pugi::xml_node n) {
            // The second callback runs for a paragraph while the span is open and appends a
            // paragraph mark. A bookmark from inside "ab" to the middle of "cd" reads "ab\rcd",
            // because done is already set when the second paragraph closes.
            if (on && !done && names.tag(n) == Tag::P) out += u'\r';
        });
    return out;
}

}  // namespace

Bookmarks::Bookmarks(std::vector<PartXml> storyParts) : mParts(std::move(storyParts)) {
    // The name list is built at once, so Count and Name work right after construction.
    refresh();
}

void Bookmarks::refresh() {
    std::set<std::u16string> seen;
    mNames.clear();
    for (const auto& part : mParts) {
        eachElement(part, [&](pugi::xml_node n) {
            if (!isStart(n)) return;
            auto name = nameOf(n);
            // Empty names and names starting with "_" are hidden and never listed, though find and
            // Exists still see them.
            if (name.empty() || name[0] == u'_') return;
            // Names are de-duplicated by folded case, and the first spelling met in part order is
            // the one listed. For example, "Intro" in the main text and "INTRO" in a header list
            // once as "Intro".
            if (seen.insert(text::foldCase(name)).second) mNames.push_back(name);
        });
    }
    std::stable_sort(mNames.begin(), mNames.end(), [](const std::u16string& a, const std::u16string& b) {
        return text::foldCase(a) < text::foldCase(b);
    });
}

std::u16string Bookmarks::Name(int index) const {
    // The index is 1-based, so 0 and Count()+1 both throw.
    if (index < 1 || index > Count())
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    return mNames[static_cast<size_t>(index - 1)];
}

std::vector<Bookmarks::Occurrence> Bookmarks::find(std::u16string_view name) const {
    std::vector<Occurrence> found;
    auto key = text::foldCase(name);
    // Every start of the name is collected, text-box copies and hidden names included, in part
    // order and then document order within each part.
    for (size_t p = 0; p < mParts.size(); ++p)
        eachElement(mParts[p], [&](pugi::xml_node n) {
            if (isStart(n) && text::foldCase(nameOf(n)) == key) found.push_back({p, n});
        });
    return found;
}

bool Bookmarks::Exists(std::u16string_view name) const {
    return !find(name).empty();
}

pugi::xml_node Bookmarks::endOf(size_t part, pugi::xml_node start) const {
    // The end is the first bookmarkEnd of that id after the start (a text box
    // copy holds its own pair with the same id).
    std::string id = idOf(start);
    // after turns true only once the walk reaches the start itself, so an end met earlier in the
    // part is never taken. A start with no later end gives a null node.
    bool after = false;
    pugi::xml_node end;
    xml::walk(mParts[part].root(), [&](pugi::xml_node n) {
        if (end) return false;
        if (n == start) after = true;
        if (after && isEnd(n) && idOf(n) == id) end = n;
        return n.type() == pugi::node_element;
    });
    return end;
}

long Bookmarks::nextId() const {
    long max = 0;
    for (const auto& part : mParts)
        eachElement(part, [&](pugi::xml_node n) {
            auto local = xml::localName(n);
            if (local != "bookmarkStart" && local != "bookmarkEnd") return;
            // strtol reads an id that is not a number as 0. For example, ids "0", "3" and "7"
            // across the parts give 8.
            long v = std::strtol(idOf(n).c_str(), nullptr, 10);
            max = std::max(max, v);
        });
    return max + 1;
}

bool Bookmarks::isValidName(std::u16string_view name) {
    // Length is counted in UTF-16 units. For example, "Q_1" is accepted, while "1stPlace" or a
    // name of 41 units is not.
    if (name.empty() || name.size() > 40) return false;
    if (!u_isalpha(name[0])) return false;
    for (char16_t c : name)
        if (!(u_isalnum(c) || c == u'_')) return false;
    return true;
}

void Bookmarks::Copy(std::u16string_view name, std::u16string_view newName) {
    auto found = find(name);
    if (found.empty()) throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    if (!isValidName(newName)) throw EngineError(kErrBadValue, "Bad bookmark name.");
    // Source and target that differ only in case are the same bookmark, so nothing is copied.
    if (text::foldCase(name) == text::foldCase(newName)) return;  // the same bookmark
    if (Exists(newName)) Delete(newName);
    // found is gathered again after the delete, so it reflects the tree as it now stands.
    found = find(name);

    std::string utf8 = text::toUtf8(newName);
    // Each distinct old id gets exactly one new id, so text-box copies that share an id still
    // share one after the copy. For example, with ids 5 and 9 (twice) and nextId 12, the result is
    // 5→12 and 9→13, 13.
    std::vector<std::pair<std::string, long>> ids;  // old id -> new id
    long next = nextId();
    for (const auto& occ : found) {
        std::string oldId = idOf(occ.start);
        auto it = std::find_if(ids.begin(), ids.end(), [&](const auto& p) { return p.first == oldId; });
        long newId = it != ids.end() ? it->second : next++;
        if (it == ids.end()) ids.emplace_back(oldId, newId);
        auto end = endOf(occ.part, occ.start);
        // The start copy goes before the old start and the end copy after the old end, so the new
        // pair encloses the old one.
        auto startCopy = occ.start.parent().insert_copy_before(occ.start, occ.start);
        xml::attr(startCopy, Ns::W, "name").set_value(utf8.c_str());
        xml::attr(startCopy, Ns::W, "id").set_value(std::to_string(newId).c_str());
        // A start with no end is copied alone.
        if (end) {
            auto endCopy = end.parent().insert_copy_after(end, end);
            xml::attr(endCopy, Ns::W, "id").set_value(std::to_string(newId).c_str());
        }
        mParts[occ.part].touch();
    }
    refresh();
}

void Bookmarks::Delete(std::u16string_view name) {
    auto found = find(name);
    if (found.empty()) throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    for (const auto& occ : found) {
        // The end is found before the start is removed, because endOf only starts matching once
        // its walk reaches the start.
        auto end = endOf(occ.part, occ.start);
        if (end) end.parent().remove_child(end);
        occ.start.parent().remove_child(occ.start);
        mParts[occ.part].touch();
    }
    refresh();
}

void Bookmarks::Rename(std::u16string_view name, std::u16string_view newName) {
    // The new name is validated before the lookup, so a bad new name throws even when the old name
    // does not exist.
    if (!isValidName(newName)) throw EngineError(kErrBadValue, "Bad bookmark name.");
    auto found = find(name);
    if (found.empty()) throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    // A change of case alone rewrites the name attribute of every start, keeping the ids and ends
    // as they are.
    if (text::foldCase(name) == text::foldCase(newName)) {
        std::string utf8 = text::toUtf8(newName);
        for (const auto& occ : found) {
            xml::attr(occ.start, Ns::W, "name").set_value(utf8.c_str());
            mParts[occ.part].touch();
        }
    } else {
        Copy(name, newName);
        Delete(name);
    }
    // Keep a legacy form field's name with its bookmark (Word limits form field names to 20 characters).
    if (newName.size() <= 20) {
        // A form field's name is compared byte for byte with the old name as passed, so a field
        // whose name differs only in case keeps its name.
        std::string oldUtf8 = text::toUtf8(name), newUtf8 = text::toUtf8(newName);
        for (size_t p = 0; p < mParts.size(); ++p)
            eachElement(mParts[p], [&](pugi::xml_node n) {
                if (!xml::is(n, Ns::W, "name") || !xml::is(n.parent(), Ns::W, "ffData")) return;
                auto v = xml::attr(n, Ns::W, "val");
                if (v && oldUtf8 == v.value()) {
                    v.set_value(newUtf8.c_str());
                    mParts[p].touch();
                }
            });
    }
    refresh();
}

std::optional<std::u16string> Bookmarks::Text(std::u16string_view name) const {
    auto found = find(name);
    if (found.empty()) return std::nullopt;
    // Word keeps the last of bookmarks that share a name; the copy in a
    // text box's fallback is not the one to read.
    auto inFallback = [](pugi::xml_node n) {
        for (; n; n = n.parent())
            if (outsideStory(n) && xml::localName(n) == "Fallback") return true;
        return false;
    };
    // The last occurrence not inside an outside-story Fallback element is read. If every
    // occurrence is in one, the last occurrence overall is used.
    auto occ = found.back();
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (!inFallback(it->start)) {
            occ = *it;
            break;
        }
    // bookmarkText walks the whole part and starts at the first start carrying this id, which may
    // not be the occurrence picked above.
    return bookmarkText(mParts[occ.part].root(), idOf(occ.start));
}

}  // namespace tarnwick::word
