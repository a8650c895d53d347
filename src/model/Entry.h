#pragma once
// One search/replace row.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/SharedText.h"
#include "model/clsCounts.h"

namespace tarnwick {

class Entry {
public:
    std::u16string Key;
    bool MatchCase = false;
    bool FindWholeWordOnly = false;
    bool InsideFildCode = false;
    bool ReplaceFirstOnly = false;
    bool Body = false;
    bool Header = false;
    bool Footer = false;
    bool InsideHyperlinkAddresses = false;
    bool InsideSubDocuments = false;
    bool ShapeTextBoxes = false;
    bool InlineShapestextBoxes = false;
    bool BuiltinProperties = false;
    bool CustomProperties = false;
    bool BookmarksName = false;
    bool DropdownChoices = false;
    std::u16string SearchType;
    // Shared by the row's copies (a run's workers, the window's run): see SharedText.
    SharedText FindWhat;
    SharedText ReplaceWith;

    clsCounts& counts() { return *mCounts; }
    const clsCounts& counts() const { return *mCounts; }

    // The entry record of this entry (a named-value bag as bytes); empty on failure.
    std::vector<uint8_t> GetItemClip() const;

    // Copies the eighteen fields (all but Key and counts) from other.
    void copyFieldsFrom(const Entry& other);
    // The same, taking over the texts instead of copying them.
    void takeFieldsFrom(Entry&& other);

private:
    std::unique_ptr<clsCounts> mCounts = std::make_unique<clsCounts>();
};

}  // namespace tarnwick
