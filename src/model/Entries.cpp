/*
 * Keeps the rows as uniquely owned Entry objects in insertion order, with a second map from
 * case-folded key to the same objects. Add builds a row from separate values and AddByObject from
 * an Entry; both refuse a key already in use before allocating anything. Rows without a key are
 * kept only in the list. Item and Remove accept a 1-based position or a key, and the raw pointers
 * handed out stay valid until Remove erases that row.
 */
#include "model/Entries.h"

#include "base/ErrorLog.h"
#include "base/TextCompare.h"

namespace tarnwick {
namespace {

RoutineLog entriesLog(const char* routine) {
    return RoutineLog(routine, Origin::ClassModule, "Entries");
}

constexpr long kErrKeyInUse = 457;
constexpr const char* kKeyInUseText = "This key is already associated with an element of this collection";

}  // namespace

namespace {

// The eighteen fields, copied from an lvalue and moved from an rvalue.
template <class From>
void assignFields(Entry& to, From&& from) {
    to.MatchCase = from.MatchCase;
    to.FindWholeWordOnly = from.FindWholeWordOnly;
    to.InsideFildCode = from.InsideFildCode;
    to.ReplaceFirstOnly = from.ReplaceFirstOnly;
    to.Body = from.Body;
    to.Header = from.Header;
    to.Footer = from.Footer;
    to.InsideHyperlinkAddresses = from.InsideHyperlinkAddresses;
    to.InsideSubDocuments = from.InsideSubDocuments;
    to.ShapeTextBoxes = from.ShapeTextBoxes;
    to.InlineShapestextBoxes = from.InlineShapestextBoxes;
    to.BuiltinProperties = from.BuiltinProperties;
    to.CustomProperties = from.CustomProperties;
    to.BookmarksName = from.BookmarksName;
    to.DropdownChoices = from.DropdownChoices;
    // Only the three strings go through std::forward, so an rvalue source has them moved while the
    // Booleans are copied; Key and the counters are never touched.
    to.SearchType = std::forward<From>(from).SearchType;
    to.FindWhat = std::forward<From>(from).FindWhat;
    to.ReplaceWith = std::forward<From>(from).ReplaceWith;
}

}  // namespace

void Entry::copyFieldsFrom(const Entry& o) {
    assignFields(*this, o);
}

void Entry::takeFieldsFrom(Entry&& o) {
    assignFields(*this, std::move(o));
}

// Keys are compared after case folding, so Abc and ABC name the same row.
std::u16string Entries::foldKey(const std::u16string& key) {
    return text::foldCase(key);
}

// True when no row holds the folded key yet; the map is not changed here.
bool Entries::fileUnderKey(const std::u16string& key) {
    return mByKey.find(foldKey(key)) == mByKey.end();
}

Entry* Entries::Add(const std::u16string& FindWhat, const std::u16string& ReplaceWith, const std::u16string& SearchType,
                    bool MatchCase, bool FindWholeWordOnly, bool InsideFildCode, bool ReplaceFirstOnly, bool Body,
                    bool Header, bool Footer, bool InsideHyperlinkAddresses, bool InsideSubDocuments,
                    bool ShapeTextBoxes, bool InlineShapestextBoxes, bool BuiltinProperties, bool CustomProperties,
                    bool BookmarksName, bool DropdownChoices, const std::u16string& sKey) {
    auto log = entriesLog("Add");
    log.step(10);
    // An empty key skips the duplicate check, so any number of rows may go without a key.
    if (!sKey.empty() && !fileUnderKey(sKey)) {
        log.fail(kErrKeyInUse, kKeyInUseText);
        return nullptr;
    }
    log.step(20);
    auto e = std::make_unique<Entry>();
    e->FindWhat = FindWhat;
    e->ReplaceWith = ReplaceWith;
    e->SearchType = SearchType;
    e->MatchCase = MatchCase;
    e->FindWholeWordOnly = FindWholeWordOnly;
    e->InsideFildCode = InsideFildCode;
    e->ReplaceFirstOnly = ReplaceFirstOnly;
    e->Body = Body;
    e->Header = Header;
    e->Footer = Footer;
    e->InsideHyperlinkAddresses = InsideHyperlinkAddresses;
    e->InsideSubDocuments = InsideSubDocuments;
    e->ShapeTextBoxes = ShapeTextBoxes;
    e->InlineShapestextBoxes = InlineShapestextBoxes;
    e->BuiltinProperties = BuiltinProperties;
    e->CustomProperties = CustomProperties;
    e->BookmarksName = BookmarksName;
    e->DropdownChoices = DropdownChoices;
    log.step(30);
    Entry* raw = e.get();
    if (!sKey.empty()) {
        e->Key = sKey;
        // The map holds a raw pointer to the object owned through e; the unique_ptr moves into the
        // vector below but the object itself stays where it is.
        mByKey.emplace(foldKey(sKey), raw);
    }
    mItems.push_back(std::move(e));
    return raw;
}

Entry* Entries::AddByObject(const Entry& vEntry) {
    Entry copy;
    copy.copyFieldsFrom(vEntry);
    copy.Key = vEntry.Key;
    // The copy carries Key, so the rvalue overload does the one duplicate check and filing.
    return AddByObject(std::move(copy));
}

Entry* Entries::AddByObject(Entry&& vEntry) {
    auto log = entriesLog("AddByObject");
    log.step(10);
    if (!vEntry.Key.empty() && !fileUnderKey(vEntry.Key)) {
        log.fail(kErrKeyInUse, kKeyInUseText);
        return nullptr;
    }
    log.step(20);
    // The counters stay behind: a new row starts with its own, at zero.
    auto e = std::make_unique<Entry>();
    e->takeFieldsFrom(std::move(vEntry));
    Entry* raw = e.get();
    // vEntry.Key is still set here because takeFieldsFrom leaves Key in place.
    if (!vEntry.Key.empty()) {
        e->Key = std::move(vEntry.Key);
        mByKey.emplace(foldKey(e->Key), raw);
    }
    mItems.push_back(std::move(e));
    return raw;
}

Entry* Entries::Item(const IndexOrKey& vntIndexKey) const {
    if (const auto* index = std::get_if<int32_t>(&vntIndexKey)) {
        // Positions are 1-based: index 1 is the first row, and 0, negatives or anything past Count
        // give nullptr.
        if (*index < 1 || *index > Count()) return nullptr;
        return mItems[static_cast<size_t>(*index - 1)].get();
    }
    const auto it = mByKey.find(foldKey(std::get<std::u16string>(vntIndexKey)));
    return it == mByKey.end() ? nullptr : it->second;
}

void Entries::Remove(const IndexOrKey& vntIndexKey) {
    Entry* target = Item(vntIndexKey);
    if (!target) return;
    // The key is unfiled while target still points at a live Entry. Erasing then destroys the row
    // and moves every later row one position down.
    if (!target->Key.empty()) mByKey.erase(foldKey(target->Key));
    for (auto it = mItems.begin(); it != mItems.end(); ++it) {
        if (it->get() == target) {
            mItems.erase(it);
            break;
        }
    }
}

void Entries::clearAllCounters() {
    // Each row's counters are cleared in place through counts(), leaving its fields and key
    // unchanged.
    for (const auto& e : mItems) e->counts().ClearCounters();
}

}  // namespace tarnwick
