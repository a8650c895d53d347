// The entry record: one row as a named-value bag, embedded in project files.
#include <array>
#include <string>

#include "base/ErrorLog.h"
#include "base/Utf.h"
#include "model/Entries.h"
#include "model/PropertyBag.h"

namespace tarnwick {
namespace {

struct BoolField {
    const char* name;
    bool Entry::*member;
};

// Record order of the fifteen Booleans (values 4 to 18 of the record).
constexpr std::array<BoolField, 15> kBoolFields = {{
    {"Body", &Entry::Body},
    {"Header", &Entry::Header},
    {"Footer", &Entry::Footer},
    {"InsideHyperlinkAddresses", &Entry::InsideHyperlinkAddresses},
    {"InsideSubDocuments", &Entry::InsideSubDocuments},
    {"ShapeTextBoxes", &Entry::ShapeTextBoxes},
    {"InlineShapestextBoxes", &Entry::InlineShapestextBoxes},
    {"BuiltinProperties", &Entry::BuiltinProperties},
    {"CustomProperties", &Entry::CustomProperties},
    {"BookmarksName", &Entry::BookmarksName},
    {"DropdownChoices", &Entry::DropdownChoices},
    {"MatchCase", &Entry::MatchCase},
    {"FindWholeWordOnly", &Entry::FindWholeWordOnly},
    {"InsideFildCode", &Entry::InsideFildCode},
    {"ReplaceFirstOnly", &Entry::ReplaceFirstOnly},
}};

// The find and replacement texts are shared (SharedText), the search type is not.
struct TextField {
    const char* name;
    std::u16string_view (*get)(const Entry&);
    void (*set)(Entry&, std::u16string);
};

constexpr std::array<TextField, 3> kTextFields = {{
    {"FindWhat", [](const Entry& e) -> std::u16string_view { return e.FindWhat; },
     [](Entry& e, std::u16string t) { e.FindWhat = std::move(t); }},
    {"ReplaceWith", [](const Entry& e) -> std::u16string_view { return e.ReplaceWith; },
     [](Entry& e, std::u16string t) { e.ReplaceWith = std::move(t); }},
    {"SearchType", [](const Entry& e) -> std::u16string_view { return e.SearchType; },
     [](Entry& e, std::u16string t) { e.SearchType = std::move(t); }},
}};

constexpr long kErrInvalidPropertyValue = 380;
constexpr long kErrKeyInUse = 457;

}  // namespace

std::vector<uint8_t> Entry::GetItemClip() const {
    RoutineLog log("GetItemClip", Origin::ClassModule, "Entry");
    try {
        log.step(10);
        PropertyBag bag;
        for (const auto& f : kTextFields) bag.writeText(f.name, f.get(*this));
        log.step(20);
        for (const auto& f : kBoolFields) bag.writeBoolean(f.name, this->*f.member);
        bag.writeText("Key", Key);
        log.step(30);
        return bag.Contents();
    } catch (const std::exception& e) {
        log.fail(e);
        return {};
    }
}

// A record that lacks a name (the program never writes one) leaves that
// field at its default, empty or False; a value of the wrong type means the
// record is damaged and the row is not added. The record is read in place
// and each text decoded once, straight into the new row.
Entry* Entries::AddItemFromByteArray(std::span<const uint8_t> vItem, const std::u16string& vKey,
                                     TextAllowance* allowance) {
    RoutineLog log("AddItemFromByteArray", Origin::ClassModule, "Entries");
    try {
        log.step(10);
        const auto read = PropertyBag::fieldsOf(vItem);
        if (!read.ok()) {
            log.fail(kErrInvalidPropertyValue, read.error.describe());
            return nullptr;
        }
        const auto field = [&](const char* name) -> const BagField* {
            for (const auto& f : read.fields)
                if (f.name == name) return &f;
            return nullptr;
        };
        log.step(20);
        std::array<const BagField*, kTextFields.size()> texts{};
        size_t units = 0;
        for (size_t i = 0; i < kTextFields.size(); ++i) {
            texts[i] = field(kTextFields[i].name);
            if (!texts[i]) continue;
            if (texts[i]->type != PropertyBag::Type::Text) {
                log.fail(kErrInvalidPropertyValue,
                         std::string("Entry record value is not a text: ") + kTextFields[i].name);
                return nullptr;
            }
            units += text::utf16Length(texts[i]->utf8());
        }
        log.step(30);
        Entry fields;
        for (const auto& f : kBoolFields) {
            if (const auto* b = field(f.name)) {
                if (b->type != PropertyBag::Type::Boolean) {
                    log.fail(kErrInvalidPropertyValue, std::string("Entry record value is not a Boolean: ") + f.name);
                    return nullptr;
                }
                fields.*f.member = b->boolean;
            }
        }
        log.step(40);
        if (!vKey.empty() && Item(vKey)) {
            log.fail(kErrKeyInUse, "This key is already associated with an element of this collection");
            return nullptr;
        }
        if (allowance) {
            if (units > allowance->left) {
                allowance->exceeded = true;
                return nullptr;
            }
            allowance->left -= units;
        }
        log.step(50);
        for (size_t i = 0; i < kTextFields.size(); ++i)
            if (texts[i]) kTextFields[i].set(fields, text::fromUtf8(texts[i]->utf8()));
        fields.Key = vKey;
        return AddByObject(std::move(fields));
    } catch (const std::exception& e) {
        log.fail(e);
        return nullptr;
    }
}

}  // namespace tarnwick
