#pragma once
// A search/replace list as the command line reads it: the 16 headings and
// rows that look in the body (and, when asked, the header).
#include <string>

namespace tarnwick::testing {

inline const char* kHeadings =
    "Find What,Replace With,Search Type,Search Location body,Search Location Header,Search Location footer,"
    "Search Location Hyperlink Addresses,Search Location shape\\textboxes,Search Location builtin properties ,"
    "Search Location custom properties ,Search Location bookmark name,Search Location dropdown choices ,MatchCase,"
    "Find Whole Word Only,Inside Field Codes,Replace First Only\r\n";

inline std::string listRow(const std::string& find, const std::string& replace, bool header = false) {
    return find + "," + replace + ",Normal Search,True," + (header ? "True" : "False") +
           ",False,False,False,False,False,False,False,False,False,False,False\r\n";
}

}  // namespace tarnwick::testing
