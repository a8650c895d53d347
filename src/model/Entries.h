#pragma once
// The ordered list of rows, keyed case-insensitively, positions 1-based.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "model/Entry.h"

namespace tarnwick {

class Entries {
public:
    using IndexOrKey = std::variant<int32_t, std::u16string>;

    // Returns nullptr (and logs) when the key is already in use.
    Entry* Add(const std::u16string& FindWhat, const std::u16string& ReplaceWith, const std::u16string& SearchType,
               bool MatchCase, bool FindWholeWordOnly, bool InsideFildCode, bool ReplaceFirstOnly, bool Body,
               bool Header, bool Footer, bool InsideHyperlinkAddresses, bool InsideSubDocuments, bool ShapeTextBoxes,
               bool InlineShapestextBoxes, bool BuiltinProperties, bool CustomProperties, bool BookmarksName,
               bool DropdownChoices, const std::u16string& sKey);
    Entry* AddByObject(const Entry& vEntry);
    // The same, taking the fields over instead of copying them.
    Entry* AddByObject(Entry&& vEntry);
    Entry* AddItemFromByteArray(const std::vector<uint8_t>& vItem, const std::u16string& vKey) {
        return AddItemFromByteArray(std::span<const uint8_t>(vItem), vKey);
    }
    // With an allowance, a record whose texts (counted in UTF-16 units before
    // any is decoded) do not fit in what is left adds nothing and sets
    // exceeded; the rest is taken off what is left.
    struct TextAllowance {
        size_t left = 0;
        bool exceeded = false;
    };
    Entry* AddItemFromByteArray(std::span<const uint8_t> vItem, const std::u16string& vKey,
                                TextAllowance* allowance = nullptr);

    // nullptr when there is no such position or key. Never fails.
    Entry* Item(const IndexOrKey& vntIndexKey) const;
    // A position or key that does not exist is ignored.
    void Remove(const IndexOrKey& vntIndexKey);
    int32_t Count() const { return static_cast<int32_t>(mItems.size()); }

    // Enumeration in insertion order.
    auto begin() const { return mItems.begin(); }
    auto end() const { return mItems.end(); }

    // Clears the counters of every entry (between documents).
    void clearAllCounters();

private:
    // Files e under key (not empty); false when the key is in use.
    bool fileUnderKey(const std::u16string& key);
    static std::u16string foldKey(const std::u16string& key);

    std::vector<std::unique_ptr<Entry>> mItems;
    std::unordered_map<std::u16string, Entry*> mByKey;  // folded key -> entry
};

}  // namespace tarnwick
