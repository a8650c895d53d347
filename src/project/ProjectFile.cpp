/*
 * Turns the current project (its settings and list rows) into a property bag stored as a
 * byte-array file, and reads such a file back. Saving walks kSettings in order and protects the
 * two passwords; if a password cannot be protected, nothing is saved. It then writes Count and one
 * Item record per row, and replaces the file atomically. Loading reads the whole file up to a size
 * cap and indexes the field names once. It checks every setting and row into new objects under one
 * shared text allowance, and only then replaces the application's project and items and refreshes
 * the grid.
 */
#include "project/ProjectFile.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

#include "base/AtomicFile.h"
#include "base/ErrorLog.h"
#include "base/Paths.h"
#include "base/Utf.h"
#include "lists/workbook/Workbook.h"
#include "project/PasswordProtection.h"

namespace tarnwick {
namespace {

// One error number covers both a malformed file and a save whose passwords cannot be protected;
// only the description tells them apart.
constexpr long kErrInvalidFileFormat = 321;
constexpr const char* kInvalidFileFormat = "Invalid file format";
// 512u << 20 is 512 MiB: readWholeFile refuses a larger file before anything is decoded.
constexpr size_t kMaxProjectFile = 512u << 20;

// isPassword routes the value through protectPassword on save and unprotectPassword on load.
struct TextSetting {
    const char* name;
    std::u16string clsProjectWord::*member;
    bool isPassword;
};
struct BoolSetting {
    const char* name;
    bool clsProjectWord::*member;
};
struct Int32Setting {
    const char* name;
    int32_t clsProjectWord::*member;
};
using Setting = std::variant<TextSetting, BoolSetting, Int32Setting>;

// The settings, in the order they are written. A file from before a setting
// existed lacks its name and reads as the default.
const std::array<Setting, 19> kSettings = {{
    BoolSetting{"BacKUpMode", &clsProjectWord::BackUpMode},
    TextSetting{"FileType", &clsProjectWord::FileType, false},
    BoolSetting{"IsGrid", &clsProjectWord::IsGrid},
    BoolSetting{"ForceWordToSave", &clsProjectWord::ForceWordToSaveChanges},
    TextSetting{"GetFileNameFromextFile", &clsProjectWord::GetFileNameFromTextFile, false},
    BoolSetting{"IncludeSubFolder", &clsProjectWord::IncudeSubFolder},
    BoolSetting{"IsScanFolder", &clsProjectWord::IsScanFolder},
    TextSetting{"PasswordForOpen", &clsProjectWord::PasswordForOpen, true},
    TextSetting{"PasswordForUnprotect", &clsProjectWord::PasswordForUnprotect, true},
    TextSetting{"Propertyby", &clsProjectWord::Propertyby, false},
    BoolSetting{"RetainFileDate", &clsProjectWord::RetainFileDate},
    TextSetting{"RevisonDocPropertName", &clsProjectWord::RevisonDocPropertName, false},
    TextSetting{"StartFolder", &clsProjectWord::StartFolder, false},
    BoolSetting{"UpdateFileCadesBeforeSave", &clsProjectWord::UpdateFileCadesBeforeSave},
    TextSetting{"VirsonOfMSWord", &clsProjectWord::VirsonOfMSWord, false},
    TextSetting{"LoadSearchFilePath", &clsProjectWord::LoadSearchFilePath, false},
    BoolSetting{"IgnoreOwnerFiles", &clsProjectWord::IgnoreOwnerFiles},
    Int32Setting{"DocumentsAtATime", &clsProjectWord::DocumentsAtATime},
    TextSetting{"RevisionAuthor", &clsProjectWord::RevisionAuthor, false},
}};

// Holds the number of rows written; on load, Item fields numbered above it are ignored.
constexpr const char* kCount = "Count";

// projectBag pre-increments the position, so the first row is "Item1", never "Item0".
std::string itemName(uint64_t position) {
    return "Item" + std::to_string(position);
}

// The row number of a name written by itemName ("Item1", "Item2" ...); nullopt
// for any other name, "Item01" among them.
std::optional<uint64_t> rowNumber(std::string_view name) {
    constexpr std::string_view kItem = "Item";
    if (!name.starts_with(kItem)) return std::nullopt;
    name.remove_prefix(kItem.size());
    // Refusing a leading zero gives each number one spelling. At most 19 digits keeps n below
    // 10^19, under the uint64_t limit of about 1.8·10^19, so the loop cannot overflow.
    if (name.empty() || name.front() == '0' || name.size() > 19) return std::nullopt;
    uint64_t n = 0;
    for (const char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n;
}

// Digits and '-' are ASCII, so copying each char into a char16_t gives the same text.
std::u16string decimal(int64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

RoutineLog formLog(const char* routine) {
    return RoutineLog(routine, Origin::Form, "frmMain");
}

}  // namespace

std::filesystem::path defaultsFilePath() {
    return writableProgramFolder() / "default.dat";
}

// Prefers the copy in the writable folder; otherwise it returns the path beside the program,
// without checking that this one exists.
std::filesystem::path defaultsFileToRead() {
    const auto written = defaultsFilePath();
    std::error_code ec;
    if (std::filesystem::exists(written, ec)) return written;
    return programFolder() / "default.dat";
}

// Returns nullopt only when a password cannot be protected, never a partial bag. An empty password
// comes back as empty text, so it needs no key.
std::optional<PropertyBag> projectBag(const Application& app) {
    const clsProjectWord& p = app.CurrentProject();
    PropertyBag bag;
    for (const auto& setting : kSettings) {
        if (const auto* t = std::get_if<TextSetting>(&setting)) {
            if (t->isPassword) {
                auto stored = protectPassword(p.*(t->member));
                if (!stored) return std::nullopt;
                bag.writeText(t->name, *stored);
            } else {
                bag.writeText(t->name, p.*(t->member));
            }
        } else if (const auto* b = std::get_if<BoolSetting>(&setting)) {
            bag.writeBoolean(b->name, p.*(b->member));
        } else {
            const auto& n = std::get<Int32Setting>(setting);
            bag.writeInt32(n.name, p.*(n.member));
        }
    }
    bag.writeInt32(kCount, app.Items().Count());
    uint64_t position = 0;
    for (const auto& entry : app.Items()) bag.writeBytes(itemName(++position), entry->GetItemClip());
    return bag;
}

std::optional<ByteBlock> projectFileBytes(const Application& app) {
    auto bag = projectBag(app);
    if (!bag) return std::nullopt;
    return encodeByteArrayFile(bag->Contents());
}

// Returns true only after the file is replaced. Any failure, thrown or returned, is logged and
// copied into why when why is given.
bool SaveProjectFile(const std::filesystem::path& path, const Application& app, std::string* why) {
    auto log = formLog("SaveProject");
    const auto fail = [&](long number, const std::string& description) {
        log.fail(number, description);
        if (why) *why = description;
        return false;
    };
    try {
        log.step(10);
        const auto bytes = projectFileBytes(app);
        if (!bytes)
            return fail(kErrInvalidFileFormat,
                        "The passwords could not be protected: the per-user key is not available");
        log.step(20);
        // Only a non-empty error from the replacement fails the save.
        if (auto err = workbook::workbookError(replaceFileAtomically(path, *bytes)))
            return fail(err->number, err->description);
        return true;
    } catch (const std::exception& e) {
        log.fail(e);
        if (why) *why = e.what();
        return false;
    }
}

ProjectLoadOutcome LoadProjectFile(const std::filesystem::path& path, Application& app, ProjectGrid* grid,
                                   std::string* why) {
    auto log = formLog("LoadProject");
    const auto fail = [&](long number, const std::string& description) {
        log.fail(number, description);
        if (why) *why = description;
        return ProjectLoadOutcome::Failed;
    };
    const auto invalid = [&](const std::string& detail) {
        return fail(kErrInvalidFileFormat, std::string(kInvalidFileFormat) + ": " + detail);
    };
    try {
        log.step(10);
        std::error_code ec;
        // A missing file is reported as NotFound: no failure is logged and app is not touched.
        if (!std::filesystem::exists(path, ec)) return ProjectLoadOutcome::NotFound;

        log.step(20);
        std::vector<uint8_t> file;
        if (auto err = workbook::readWholeFile(path, file, kMaxProjectFile)) return fail(err->number, err->description);
        log.step(30);
        // Read in place: the file's bytes are the only copy until each text
        // is decoded into the row or setting that keeps it.
        const auto block = decodeByteArrayFile(file);
        if (!block.ok()) return invalid(block.error.describe());
        const auto read = PropertyBag::fieldsOf(block.block);
        if (!read.ok()) return invalid(read.error.describe());
        // One look at every name, so that long lists load in linear time. The
        // rows are found by number, the few other names by name.
        std::unordered_map<std::string_view, const BagField*> byName;
        std::vector<const BagField*> rowFields;
        for (const auto& f : read.fields) {
            if (const auto row = rowNumber(f.name)) {
                // Row numbers can be huge, but the vector grows to at most one slot more than the
                // field count. For example, with 3 fields, "Item1000" resizes to min(1001, 4) = 4
                // and is then dropped as out of range. A later duplicate row name overwrites an
                // earlier one, while emplace keeps the first of any other duplicated name.
                if (*row >= rowFields.size()) rowFields.resize(std::min<uint64_t>(*row + 1, read.fields.size() + 1));
                if (*row < rowFields.size()) rowFields[*row] = &f;
            } else {
                byName.emplace(f.name, &f);
            }
        }
        auto find = [&](const std::string& name) -> const BagField* {
            const auto it = byName.find(name);
            return it == byName.end() ? nullptr : it->second;
        };

        // Everything is checked before anything changes: a damaged file loads nothing.
        log.step(40);
        // One allowance is shared by every text setting and every row, so the whole file's UTF-16
        // text is capped at kMaxSheetTextUnits, not each value.
        Entries::TextAllowance allowance{workbook::kMaxSheetTextUnits};
        const auto tooMuchText = [&] { return fail(kErrInvalidFileFormat, workbook::kTooMuchListText); };
        // Starts from default members, so a name missing from the file takes the default, not the
        // value of the current project.
        clsProjectWord settings;
        for (const auto& setting : kSettings) {
            if (const auto* t = std::get_if<TextSetting>(&setting)) {
                const auto* v = find(t->name);
                if (!v) continue;  // missing: the default
                if (v->type != PropertyBag::Type::Text) return invalid(std::string(t->name) + " is not a text");
                const size_t units = text::utf16Length(v->utf8());
                if (units > allowance.left) return tooMuchText();
                allowance.left -= units;
                const auto text = text::fromUtf8(v->utf8());
                // A protected password this user's key cannot open arrives here as empty text.
                settings.*(t->member) = t->isPassword ? unprotectPassword(text) : text;
            } else if (const auto* b = std::get_if<BoolSetting>(&setting)) {
                const auto* v = find(b->name);
                if (!v) continue;
                if (v->type != PropertyBag::Type::Boolean) return invalid(std::string(b->name) + " is not a Boolean");
                settings.*(b->member) = v->boolean;
            } else {
                const auto& n = std::get<Int32Setting>(setting);
                const auto* v = find(n.name);
                if (!v) continue;
                // A negative value is refused, as it is for Count below.
                if (v->type != PropertyBag::Type::Int32 || v->int32 < 0)
                    return invalid(std::string(n.name) + " is not a count");
                settings.*(n.member) = v->int32;
            }
        }
        int32_t count = 0;
        if (const auto* v = find(kCount)) {
            if (v->type != PropertyBag::Type::Int32 || v->int32 < 0) return invalid("Count is not a row count");
            count = v->int32;
        }

        // The rows are read into a new list first; a damaged record fails the whole file.
        log.step(50);
        auto items = std::make_unique<Entries>();
        const int32_t firstNumber = 1;
        int32_t number = firstNumber;
        // The loop reads whichever is smaller: Count or the highest row slot. For example, Count 5
        // with Item1 to Item3 gives rowFields size 4, so rows = 3.
        const auto rows =
            std::min<uint64_t>(static_cast<uint64_t>(count), rowFields.empty() ? 0 : rowFields.size() - 1);
        for (uint64_t i = 1; i <= rows; ++i) {
            const BagField* record = rowFields[i];
            // Rows are numbered consecutively: with Item1 and Item3 present and Item2 missing,
            // they load as Item-1 and Item-2, and number ends at 3.
            if (!record || record->type != PropertyBag::Type::Bytes) continue;  // skipped without using a number
            if (!items->AddItemFromByteArray(record->data, u"Item-" + decimal(number), &allowance))
                return allowance.exceeded ? tooMuchText() : invalid(itemName(i) + " is damaged");
            ++number;
        }

        log.step(60);
        // This is the first change to app; every earlier return leaves the project and items as
        // they were.
        app.CurrentProject() = settings;
        app.setItems(std::move(items));
        if (grid) {
            // number is one past the last row loaded, so an empty list leaves 1.
            grid->LastItemNumber = number;
            // The grid is cleared before it is refilled from the new items; either callback may be
            // absent.
            if (grid->clearGrid) grid->clearGrid();
            if (grid->SetItemInGrid)
                for (const auto& e : app.Items()) grid->SetItemInGrid(*e);
        }
        return ProjectLoadOutcome::Loaded;
    } catch (const std::exception& e) {
        log.fail(e);
        if (why) *why = e.what();
        return ProjectLoadOutcome::Failed;
    }
}

}  // namespace tarnwick
