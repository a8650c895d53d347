#pragma once
// What the grid's side controls offer and how a row's columns read: the
// search types, the look-in items and the option tags with the Entry flag
// each one stands for. These texts are data, never translated.
#include <QString>
#include <array>
#include <functional>

#include "model/Entry.h"

namespace tarnwick::gui {

struct FlagItem {
    const char* text;
    bool Entry::*flag;
};

inline constexpr std::array<const char*, 4> kSearchTypes = {"Normal Search", "Use Wildcards", "Sound Like",
                                                            "Find All Word Form"};

inline constexpr std::array<FlagItem, 9> kLookInItems = {{
    {"Body", &Entry::Body},
    {"Header", &Entry::Header},
    {"Footer", &Entry::Footer},
    {"Inside HyperLink Addresses", &Entry::InsideHyperlinkAddresses},
    {"Inside Shapes/TextBoxes", &Entry::ShapeTextBoxes},
    {"Built In Properties", &Entry::BuiltinProperties},
    {"Custom Properties", &Entry::CustomProperties},
    {"BookMark Names", &Entry::BookmarksName},
    {"From Dropdown Choices", &Entry::DropdownChoices},
}};

struct OptionBox {
    const char* control;
    const char* tag;
    bool Entry::*flag;
};

inline constexpr std::array<OptionBox, 4> kOptionBoxes = {{
    {"chkMatchCase", "Match Case", &Entry::MatchCase},
    {"chkWholeWord", "Find whole word only", &Entry::FindWholeWordOnly},
    {"chkFieldCodes", "Inside Field  Codes", &Entry::InsideFildCode},
    {"chkFirstOnly", "Replace First Only", &Entry::ReplaceFirstOnly},
}};

// A new row as the side controls stand: the search type, and each flag of the
// two tables above taken from the control at that flag's index, so the row
// follows the tables in whatever order they list their flags. The places no
// control offers (subdocuments, inline shapes) stay off.
Entry newRow(const QString& searchType, const std::function<bool(size_t)>& lookInChecked,
             const std::function<bool(size_t)>& optionChecked);

// Column 3: the search type when it is one of the list's items, else empty.
QString searchTypeText(const Entry& entry);
// Column 4: the checked look-in items in list order, joined by ",".
QString lookInText(const Entry& entry);
// Column 5: the tags of the set options in box order, joined by ",".
QString optionsText(const Entry& entry);

}  // namespace tarnwick::gui
