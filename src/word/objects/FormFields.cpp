/*
 * Exposes the legacy form fields of the main story as DropDown objects, one for each complex field
 * whose begin character carries w:ffData, listed in Fields order. A DropDown wraps that field's
 * w:ddList, which is empty for a text field or checkbox, along with its separate and end
 * characters. ListEntries counts and renames the w:listEntry children of the w:ddList, and keeps a
 * shown result in the field's text in step when the renamed entry is the selected one, touching
 * the part afterwards.
 */
#include "word/objects/FormFields.h"

#include <cstdlib>

#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/objects/Fields.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {
using xml::Ns;
}

int ListEntries::Count() const {
    int n = 0;
    for (auto c = mDdList.first_child(); c; c = c.next_sibling())
        if (xml::is(c, Ns::W, "listEntry")) ++n;
    return n;
}

pugi::xml_node ListEntries::entry(int index) const {
    int n = 0;
    for (auto c = mDdList.first_child(); c; c = c.next_sibling())
        if (xml::is(c, Ns::W, "listEntry") && ++n == index) return c;
    throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
}

std::u16string ListEntries::Name(int index) const {
    return text::fromUtf8(xml::attr(entry(index), Ns::W, "val").value());
}

int ListEntries::selected() const {
    // The 0-based index of the shown entry comes from w:result, else w:default, else 0; a
    // non-numeric value reads as 0 through atoi.
    for (const char* which : {"result", "default"})
        if (auto e = xml::child(mDdList, Ns::W, which)) return std::atoi(xml::attr(e, Ns::W, "val").value());
    return 0;
}

void ListEntries::SetName(int index, std::u16string_view name) {
    auto e = entry(index);
    // The length limit counts UTF-16 code units of the name, not UTF-8 bytes.
    if (name.empty() || name.size() > 255) throw EngineError(kErrBadValue, "The entry is not a valid choice.");
    std::string utf8 = text::toUtf8(name);
    auto val = xml::attr(e, Ns::W, "val");
    std::string old = val.value();
    if (old == utf8) return;
    if (!val) val = e.append_attribute((xml::prefixFor(e, Ns::W, "w:") + "val").c_str());
    val.set_value(utf8.c_str());
    // A result shown in the text (written by some producers) follows the shown entry.
    if (selected() == index - 1 && mSeparate && mEnd) {
        std::vector<pugi::xml_node> texts;
        bool on = false, done = false;
        // Walks the document from its root, collecting w:t elements from the separate character up
        // to the end character, and skips subtrees outside the story.
        xml::walk(mSeparate.root(), [&](pugi::xml_node n) {
            if (done) return false;
            if (n == mSeparate) on = true;
            if (n == mEnd) done = true;
            if (on && xml::is(n, Ns::W, "t")) texts.push_back(n);
            return n.type() == pugi::node_element && !outsideStory(n);
        });
        std::string shown;
        for (auto t : texts) shown += t.text().get();
        // The result is rewritten only when its text equals the old entry name, so a result that
        // differs is left alone.
        if (!texts.empty() && shown == old) {
            xml::setPreservedText(texts.front(), utf8);
            for (size_t i = 1; i < texts.size(); ++i) texts[i].text().set("");
        }
    }
    if (mPart) mPart->touch();
}

FormFields::FormFields(PartXml mainPart) : mPart(std::move(mainPart)) {
    Fields fields(mPart);
    for (int i = 1; i <= fields.Count(); ++i) {
        auto& f = fields.Item(i);
        auto ff = f.ffData();
        if (!ff) continue;
        // Every form field is listed, including text and checkbox fields, whose DropDown is not
        // Valid because it has no w:ddList.
        mDropDowns.push_back(
            std::make_unique<word::DropDown>(xml::child(ff, Ns::W, "ddList"), f.separate(), f.end(), &mPart));
    }
}

FormFields::~FormFields() = default;

word::DropDown& FormFields::DropDown(int index) {
    if (index < 1 || index > Count())
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    return *mDropDowns[static_cast<size_t>(index - 1)];
}

}  // namespace tarnwick::word
