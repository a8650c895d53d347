#pragma once
// The heading line of a list file in text form, for tests that write one.
#include <string>

namespace tarnwick::gui::testing {

inline const std::string kListHeadings =
    "Find What,Replace With,Search Type,Search Location body,Search Location Header,Search Location footer,"
    "Search Location Hyperlink Addresses,Search Location shape\\textboxes,Search Location builtin properties ,"
    "Search Location custom properties ,Search Location bookmark name,Search Location dropdown choices ,MatchCase,"
    "Find Whole Word Only,Inside Field Codes,Replace First Only\r\n";

}  // namespace tarnwick::gui::testing
