#pragma once
// Word's FormFields of the main story: the legacy form fields (FORMTEXT,
// FORMCHECKBOX, FORMDROPDOWN: a complex field whose begin character carries
// w:ffData), in document order. DropDown().Valid() is true only for a
// drop-down, whose ListEntries are the w:ddList/w:listEntry values.
// Content controls (w:sdt) are not form fields.
#include <memory>
#include <string>
#include <vector>

#include "word/objects/PartXml.h"

namespace tarnwick::word {

class Fields;

class ListEntries {
public:
    explicit ListEntries(pugi::xml_node ddList, pugi::xml_node separate, pugi::xml_node end, const PartXml* part)
        : mDdList(ddList), mSeparate(separate), mEnd(end), mPart(part) {}
    int Count() const;
    std::u16string Name(int index) const;
    // Throws EngineError for an empty text or one longer than 255 characters.
    // When the entry is the one shown and the field carries a result, the
    // result text follows.
    void SetName(int index, std::u16string_view name);

private:
    pugi::xml_node entry(int index) const;
    int selected() const;
    pugi::xml_node mDdList, mSeparate, mEnd;
    const PartXml* mPart;
};

class DropDown {
public:
    DropDown(pugi::xml_node ddList, pugi::xml_node separate, pugi::xml_node end, const PartXml* part)
        : mEntries(ddList, separate, end, part), mValid(ddList) {}
    bool Valid() const { return mValid; }
    word::ListEntries& ListEntries() { return mEntries; }

private:
    word::ListEntries mEntries;
    bool mValid;
};

class FormFields {
public:
    explicit FormFields(PartXml mainPart);
    ~FormFields();
    FormFields(const FormFields&) = delete;
    FormFields& operator=(const FormFields&) = delete;

    int Count() const { return static_cast<int>(mDropDowns.size()); }
    // 1-based; throws EngineError outside 1..Count.
    word::DropDown& DropDown(int index);

private:
    PartXml mPart;
    std::vector<std::unique_ptr<word::DropDown>> mDropDowns;
};

}  // namespace tarnwick::word
