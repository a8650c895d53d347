/*
 * Reads the first worksheet of an xlsx package into a Sheet without throwing. readXlsxBytes opens
 * the bytes as a package and hands it to readPackage. readPackage follows the root relationships
 * to the workbook part, then the workbook's relationships to the first worksheet and to the shared
 * strings, and finally walks the sheet's rows and cells. Reads stop with an error on parts over
 * 128 MiB, more than 16M cells, rows past 1048576 or columns past 16384, and text over the sheet's
 * bound.
 */
#include "lists/workbook/XlsxReader.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/TextCompare.h"
#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/package/Package.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::workbook {
namespace {

// The part bound is checked after a part is read whole, and the cell bound after each stored cell.
constexpr uint64_t kMaxPartSize = 128ull << 20;
constexpr size_t kMaxCells = 16u << 20;
constexpr uint32_t kMaxRow = 1048576;
constexpr uint32_t kMaxColumn = 16384;

WorkbookError damaged(const std::string& what) {
    return {kErrWorkbook, "The file is not a readable Excel workbook: " + what};
}

WorkbookError tooMuchText() {
    return {kErrWorkbook, kTooMuchListText};
}

// Only element children count, matched on word::xml::localName of their names; text and comment
// nodes are skipped.
pugi::xml_node child(pugi::xml_node parent, std::string_view name) {
    for (auto c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && word::xml::localName(c.name()) == name) return c;
    return {};
}

pugi::xml_node nextSibling(pugi::xml_node node, std::string_view name) {
    for (auto c = node.next_sibling(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && word::xml::localName(c.name()) == name) return c;
    return {};
}

struct Relationship {
    std::string type;
    std::string target;
};

// The part's bytes; nullopt when it is missing; an error when it cannot be read.
std::optional<std::string> readPart(word::Package& pkg, const std::string& name, std::optional<WorkbookError>& error) {
    // A missing part leaves error unset, so callers check error first and only then tell a missing
    // part from a present one.
    word::Part* part = pkg.part(name);
    if (!part) return std::nullopt;
    try {
        std::string data = part->bytes();
        if (data.size() > kMaxPartSize) {
            error = damaged("part " + name + " is too large");
            return std::nullopt;
        }
        return data;
    } catch (const word::EngineError&) {
        error = damaged("part " + name + " is damaged");
        return std::nullopt;
    }
}

// parse_ws_pcdata keeps text nodes made only of whitespace, so a cell text of spaces is not
// dropped.
bool parseXml(pugi::xml_document& doc, const std::string& data) {
    return static_cast<bool>(
        doc.load_buffer(data.data(), data.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto));
}

std::optional<WorkbookError> loadRelationships(word::Package& pkg, const std::string& part,
                                               std::vector<std::pair<std::string, Relationship>>& rels) {
    try {
        // External relationships are skipped; each target is resolved against the part that owns
        // the relationships, giving a package part name.
        for (const auto& r : pkg.relationships(part))
            if (!r.external)
                rels.emplace_back(r.id, Relationship{r.type, word::Package::resolveTarget(part, r.target)});
    } catch (const word::EngineError&) {
        return damaged("relationships of " + part + " are not XML");
    }
    return std::nullopt;
}

// All text of a string item, rich-text runs joined, phonetic runs left out.
void collectText(pugi::xml_node node, std::string& out) {
    for (auto c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const auto name = word::xml::localName(c.name());
        // Direct "t" children are taken and "r" runs are recursed into; any other child, phonetic
        // runs included, is ignored along with the "t" inside it.
        if (name == "t") {
            for (auto t = c.first_child(); t; t = t.next_sibling())
                if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) out += t.value();
        } else if (name == "r") {
            collectText(c, out);
        }
    }
}

std::u16string itemText(pugi::xml_node si) {
    std::string utf8;
    collectText(si, utf8);
    // The UTF-8 text becomes UTF-16 before the _xHHHH_ escapes are undone.
    return decodeXstring(text::fromUtf8(utf8));
}

// "B12" -> column 2, row 12.
bool parseReference(std::string_view ref, uint32_t& row, uint32_t& column) {
    size_t i = 0;
    uint32_t col = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        // Letters count in bijective base 26, folded to lower case by | 0x20: "A" is 1, "Z" 26,
        // and "AA" is 1*26+1 = 27.
        col = col * 26 + static_cast<uint32_t>((ref[i] | 0x20) - 'a' + 1);
        // Checking after each letter keeps col from overflowing on a long run of letters.
        if (col > kMaxColumn) return false;
        ++i;
    }
    // Rejects a reference with no letters, like "12", or one with nothing after the letters, like
    // "B".
    if (i == 0 || i == ref.size()) return false;
    uint32_t r = 0;
    const auto [p, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    // The row digits must run to the end and lie in 1..kMaxRow; from_chars accepts no sign or
    // spaces, so "B+1" and "B 1" fail.
    if (ec != std::errc() || p != ref.data() + ref.size() || r == 0 || r > kMaxRow) return false;
    row = r;
    column = col;
    return true;
}

std::string nodeText(pugi::xml_node n) {
    std::string out;
    for (auto t = n.first_child(); t; t = t.next_sibling())
        if (t.type() == pugi::node_pcdata || t.type() == pugi::node_cdata) out += t.value();
    return out;
}

std::optional<WorkbookError> readPackage(word::Package& pkg, Sheet& out) {
    std::optional<WorkbookError> error;

    // The workbook part, named by the package relationships.
    std::vector<std::pair<std::string, Relationship>> rootRels;
    // Relationships of the part "" are the package's own.
    if (auto e = loadRelationships(pkg, "", rootRels)) return e;
    // This name is used when no officeDocument relationship exists; if several exist, the last one
    // wins.
    std::string workbookPart = "xl/workbook.xml";
    for (const auto& [id, rel] : rootRels)
        if (word::xml::endsWith(rel.type, "/officeDocument")) workbookPart = rel.target;

    const auto workbookXml = readPart(pkg, workbookPart, error);
    if (error) return error;
    if (!workbookXml) return damaged("it holds no workbook part");
    pugi::xml_document workbook;
    if (!parseXml(workbook, *workbookXml)) return damaged("the workbook part is not XML");

    std::vector<std::pair<std::string, Relationship>> rels;
    if (auto e = loadRelationships(pkg, workbookPart, rels)) return e;
    auto relById = [&](std::string_view id) -> const Relationship* {
        for (const auto& [rid, rel] : rels)
            if (rid == id) return &rel;
        return nullptr;
    };

    // The first worksheet in tab order (chart sheets are not worksheets).
    std::string sheetPart;
    const auto sheets = child(child(workbook, "workbook"), "sheets");
    // Sheets are tried in document order until one has a relationship typed as a worksheet, so
    // chart sheets are passed over.
    for (auto s = child(sheets, "sheet"); s && sheetPart.empty(); s = nextSibling(s, "sheet")) {
        for (auto a = s.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name(a.name());
            // Only prefixed attributes whose local name is "id" (r:id) are looked up; the colon
            // test rules out the unprefixed sheetId.
            if (name.find(':') == std::string_view::npos || word::xml::localName(a.name()) != "id") continue;
            if (const auto* rel = relById(a.value()); rel && word::xml::endsWith(rel->type, "/worksheet"))
                sheetPart = rel->target;
        }
    }
    if (sheetPart.empty()) return damaged("it holds no worksheet");

    std::vector<SharedText> shared;
    // Only the first sharedStrings relationship is read. If its part is missing, the table stays
    // empty, and any "s" cell then fails the index check.
    for (const auto& [id, rel] : rels) {
        if (!word::xml::endsWith(rel.type, "/sharedStrings")) continue;
        const auto sstXml = readPart(pkg, rel.target, error);
        if (error) return error;
        if (!sstXml) break;
        pugi::xml_document sst;
        if (!parseXml(sst, *sstXml)) return damaged("the shared strings are not XML");
        const auto root = child(sst, "sst");
        for (auto si = child(root, "si"); si; si = nextSibling(si, "si")) shared.push_back(itemText(si));
        break;
    }

    const auto sheetXml = readPart(pkg, sheetPart, error);
    if (error) return error;
    if (!sheetXml) return damaged("the first worksheet is missing");
    pugi::xml_document sheet;
    if (!parseXml(sheet, *sheetXml)) return damaged("the first worksheet is not XML");

    const auto data = child(child(sheet, "worksheet"), "sheetData");
    // Rows without an r attribute continue from the previous row's number plus one.
    uint32_t row = 0;
    for (auto r = child(data, "row"); r; r = nextSibling(r, "row")) {
        if (const auto attr = r.attribute("r")) {
            uint32_t number = 0;
            const std::string_view v(attr.value());
            const auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
            if (ec != std::errc() || p != v.data() + v.size() || number == 0 || number > kMaxRow)
                return damaged("a row number is out of range");
            row = number;
        } else {
            if (++row > kMaxRow) return damaged("too many rows");
        }
        // The column counter restarts in each row, so a cell without a reference follows the
        // column of the cell before it.
        uint32_t column = 0;
        for (auto c = child(r, "c"); c; c = nextSibling(c, "c")) {
            if (const auto ref = c.attribute("r")) {
                // A reference names its own row; some writers number rows loosely.
                if (!parseReference(ref.value(), row, column)) return damaged("a cell reference is invalid");
            } else {
                if (++column > kMaxColumn) return damaged("too many columns");
            }
            const std::string_view type(c.attribute("t").value());
            CellValue value;
            // An inline string without an "is" child leaves the cell empty.
            if (type == "inlineStr") {
                if (const auto is = child(c, "is")) value = CellValue::ofText(itemText(is));
            } else if (const auto v = child(c, "v")) {
                const std::string content = nodeText(v);
                if (type == "s") {
                    size_t index = 0;
                    const auto [p, ec] = std::from_chars(content.data(), content.data() + content.size(), index);
                    if (ec != std::errc() || p != content.data() + content.size() || index >= shared.size())
                        return damaged("a shared-string index is out of range");
                    // Each cell shares the string; the bound still counts it
                    // once per cell, as the list's text is what it names.
                    if (out.textUnits() + shared[index].size() > kMaxSheetTextUnits) return tooMuchText();
                    value = CellValue::ofText(shared[index]);
                } else if (type == "b") {
                    // Only "1" and "true" are true; any other content is false.
                    value = CellValue::ofLogical(content == "1" || content == "true");
                } else if (type == "str" || type == "e" || type == "d") {
                    // Formula string results, error values and dates are kept as their text, with
                    // escapes undone.
                    value = CellValue::ofText(decodeXstring(text::fromUtf8(content)));
                } else {
                    // Plain numbers and cells with no t or an unknown t land here. Leading spaces
                    // and one '+' are skipped because from_chars rejects them: " +1.5" gives 1.5,
                    // while "1.5 " or "abc" stay as raw text without escape decoding.
                    double number = 0;
                    const char* first = content.data();
                    const char* last = first + content.size();
                    while (first != last && *first == ' ') ++first;
                    if (first != last && *first == '+') ++first;
                    const auto [p, ec] = std::from_chars(first, last, number);
                    if (ec == std::errc() && p == last)
                        value = CellValue::ofNumber(number);
                    else
                        value = CellValue::ofText(text::fromUtf8(content));
                }
            }
            // Cells with no value, such as a "c" with no "v", store nothing and do not count
            // toward the limits.
            if (value.type == CellType::Empty) continue;
            out.set(row, column, std::move(value));
            if (out.cellCount() > kMaxCells) return damaged("too many cells");
            if (out.textUnits() > kMaxSheetTextUnits) return tooMuchText();
        }
    }
    return std::nullopt;
}

}  // namespace

std::u16string decodeXstring(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs all seven characters present, a lower-case 'x' and four hex digits in
        // either case: "_x000D_" gives U+000D.
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            int v = 0;
            bool ok = true;
            for (size_t k = 2; k < 6; ++k) {
                const int h = hex(s[i + k]);
                // A non-hex digit leaves the underscore as a plain character, and the rest is
                // scanned from the next position.
                if (h < 0) {
                    ok = false;
                    break;
                }
                v = v * 16 + h;
            }
            if (ok) {
                out.push_back(static_cast<char16_t>(v));
                // Together with the loop's ++i, this moves past all seven characters of the
                // escape.
                i += 6;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

std::optional<WorkbookError> readXlsxBytes(std::span<const uint8_t> bytes, Sheet& out) {
    out = Sheet{};
    std::unique_ptr<word::Package> pkg;
    try {
        // The bytes are copied into a string for the package reader. Running out of memory there
        // is reported as such, and any package failure as a file that is not a zip.
        pkg = word::Package::fromBytes(std::string(bytes.begin(), bytes.end()));
    } catch (const std::bad_alloc&) {
        return WorkbookError{kErrOutOfMemory, "Out of memory"};
    } catch (const word::EngineError&) {
        return damaged("not a zip package (damaged, or protected by a password)");
    }
    return readPackage(*pkg, out);
}

}  // namespace tarnwick::workbook
