/*
 * Gives the list tests a fixture that points the program folder, where Errors.Log is written, at a
 * fresh temporary folder for each test and clears it again afterwards. It also gives a compact Row
 * form of an entry: addRow turns a Row into an Entry through Entries::Add, and rowOf and flagsOf
 * read an entry back into the same form. A test can then export, import and compare lists as
 * vectors of Rows, which operator== and PrintTo let gtest compare and print.
 */
#pragma once
// Helpers of the list tests: a program folder per test (Errors.Log lands
// there), entries built from a compact description, and entry comparison.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/ErrorLog.h"
#include "base/Paths.h"
#include "base/Utf.h"
#include "model/Entries.h"
#include "support/TempFolder.h"

namespace tarnwick::testing {

inline std::string sharedDir() {
    return TARNWICK_SHARED_DIR;
}
inline std::filesystem::path fixturesDir() {
    return std::filesystem::path(TARNWICK_FIXTURES_DIR);
}

// Each test writes into its own folder and its own program folder.
class ListFolderTest : public ::testing::Test {
protected:
    // TearDown clears the program folder before the fixture's members, and with them mProgram's
    // folder, are destroyed.
    void SetUp() override { setProgramFolder(mProgram.path()); }
    void TearDown() override { setProgramFolder({}); }
    std::string errorLog() const { return readFile(mProgram / "Errors.Log"); }

    TempFolder mProgram;
    TempFolder mWork;
    TempFolder mData;
    // Declared after mData, so mData's folder already exists when this member is built from its
    // path.
    ScopedEnv mDataHome{"XDG_DATA_HOME", mData.path().c_str()};
};

// The fields a list file carries, in list-file column order.
struct Row {
    std::string find;
    std::string replace;
    std::string type;
    std::string flags;  // 13 characters '0'/'1' for columns 4..16
};

// Add's parameter order differs from the column order: flags 9..12 come first, then 0..3, then
// 4..8 with two fixed false arguments in between. A flags string shorter than 13 reads its missing
// positions as '0'.
inline Entry* addRow(Entries& entries, const Row& r, const std::u16string& key = {}) {
    auto f = [&](size_t i) { return i < r.flags.size() && r.flags[i] == '1'; };
    // Entries::Add takes MatchCase, FindWholeWordOnly, InsideFildCode, ReplaceFirstOnly first.
    return entries.Add(text::u16(r.find), text::u16(r.replace), text::u16(r.type), f(9), f(10), f(11), f(12), f(0),
                       f(1), f(2), f(3), false, f(4), false, f(5), f(6), f(7), f(8), key);
}

// Rebuilds the 13 characters in Row::flags order, with the location flags at 0..8 and the four
// search options at 9..12.
inline std::string flagsOf(const Entry& e) {
    const bool flags[13] = {e.Body,
                            e.Header,
                            e.Footer,
                            e.InsideHyperlinkAddresses,
                            e.ShapeTextBoxes,
                            e.BuiltinProperties,
                            e.CustomProperties,
                            e.BookmarksName,
                            e.DropdownChoices,
                            e.MatchCase,
                            e.FindWholeWordOnly,
                            e.InsideFildCode,
                            e.ReplaceFirstOnly};
    std::string s;
    for (bool b : flags) s += b ? '1' : '0';
    return s;
}

inline Row rowOf(const Entry& e) {
    return {text::toUtf8(e.FindWhat), text::toUtf8(e.ReplaceWith), text::toUtf8(e.SearchType), flagsOf(e)};
}

inline std::vector<Row> rowsOf(const Entries& entries) {
    std::vector<Row> rows;
    for (const auto& e : entries) rows.push_back(rowOf(*e));
    return rows;
}

// Keys come as UTF-8 in the entries' iteration order, so they line up with rowsOf.
inline std::vector<std::string> keysOf(const Entries& entries) {
    std::vector<std::string> keys;
    for (const auto& e : entries) keys.push_back(text::toUtf8(e->Key));
    return keys;
}

// All four fields must match. PrintTo makes a mismatching Row print in the same brace form the
// tests use to write expected lists.
inline bool operator==(const Row& a, const Row& b) {
    return a.find == b.find && a.replace == b.replace && a.type == b.type && a.flags == b.flags;
}
inline void PrintTo(const Row& r, std::ostream* os) {
    *os << "{\"" << r.find << "\", \"" << r.replace << "\", \"" << r.type << "\", " << r.flags << "}";
}

}  // namespace tarnwick::testing
