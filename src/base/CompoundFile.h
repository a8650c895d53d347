#pragma once
// The OLE2 compound file: the container of encrypted Office documents and of
// Excel 97-2003 workbooks, read into a flat list of storages and streams and
// written back from one (libgsf). Its bytes come from outside, so a failure
// is a value the caller reports in its own terms.
//
//   std::vector<CompoundEntry> entries;
//   if (auto err = readCompoundFile(bytes, entries)) return fail(err->description);
//   const CompoundEntry* book = findCompoundEntry(entries, {"Workbook"});
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct CompoundEntry {
    std::vector<std::string> path;  // names from the root down, UTF-8
    bool storage = false;
    std::string data;  // the stream's bytes (empty for a storage)
};

struct CompoundError {
    enum class Kind {
        NoLibrary,  // libgsf cannot be loaded; the description says what to install
        Damaged,    // the bytes are not a readable compound file; the description says what is wrong
        NotWritten  // the container could not be built; the description says which part failed
    };
    Kind kind = Kind::Damaged;
    std::string description;
};

// Every storage and stream below the root, parents before children.
std::optional<CompoundError> readCompoundFile(std::string_view bytes, std::vector<CompoundEntry>& out);

// A complete compound file holding the entries (parents may be left
// implicit), deterministic for the same entries.
std::optional<CompoundError> writeCompoundFile(const std::vector<CompoundEntry>& entries, std::string& out);

// The storage or stream at that path; nullptr when there is none.
const CompoundEntry* findCompoundEntry(const std::vector<CompoundEntry>& entries, const std::vector<std::string>& path);

}  // namespace tarnwick
