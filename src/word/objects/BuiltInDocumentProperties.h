#pragma once
// Word's BuiltInDocumentProperties over docProps/core.xml and docProps/app.xml,
// in Word's fixed order (1 Title ... 30 Number of characters (with spaces),
// then 31-34 from the Office 2007 core properties).
//
// Reading a property that Word does not support for documents (Format,
// Number of slides, Number of hidden Slides, Number of multimedia clips) or a
// date that is not set fails, as Word's Value does. Absent texts and numbers
// read as "". Writing converts the text to the property's type or fails.
#include <cstdint>
#include <optional>
#include <string>

#include "word/objects/PartXml.h"

namespace tarnwick::word {

class BuiltInDocumentProperties {
public:
    enum class Type { Number = 1, Boolean = 2, Date = 3, String = 4, Float = 5 };

    // fileSize: what "Number of bytes" reads (the size of the file as opened).
    BuiltInDocumentProperties(PartXml core, PartXml app, std::optional<uint64_t> fileSize = {});

    int Count() const;
    // 1-based; throws EngineError for an index out of range.
    std::u16string Name(int index) const;
    Type PropertyType(int index) const;
    // Throws EngineError when the value cannot be read.
    std::u16string Value(int index) const;
    // Throws EngineError when the text cannot be written to this property
    // (wrong type, not stored in the file, part missing).
    void SetValue(int index, const std::u16string& value);

    // 1-based index of the property of that name (case-insensitive), 0 when none.
    int IndexOf(std::u16string_view name) const;

private:
    pugi::xml_node element(int index, bool create);
    PartXml mCore;
    PartXml mApp;
    std::optional<uint64_t> mFileSize;
};

}  // namespace tarnwick::word
