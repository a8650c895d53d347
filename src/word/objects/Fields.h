#pragma once
// Word's Fields collection of the main story over the XML: complex fields
// (w:fldChar begin/separate/end with w:instrText), simple fields
// (w:fldSimple) and, as Word counts them, w:hyperlink elements (type 88).
// Order: position of the begin character, so an outer field comes before
// the fields nested in it. Deleted tracked content, text boxes and the
// fallback copies of drawings are not part of the main story.
#include <memory>
#include <string>
#include <vector>

#include "word/objects/PartXml.h"

namespace tarnwick::word {

class Field {
public:
    enum class Encoding { Complex, Simple, HyperlinkElement };

    Encoding encoding() const { return mEncoding; }
    // w:fldChar begin, w:fldSimple or w:hyperlink.
    pugi::xml_node begin() const { return mBegin; }
    pugi::xml_node separate() const { return mSeparate; }
    pugi::xml_node end() const { return mEnd; }
    // The index (0-based) of the field this one is nested in, -1 at top level.
    int parent() const { return mParent; }

    bool Locked() const;
    // Returns true when the XML changed.
    bool setLocked(bool locked);
    int Type() const;

    // The field's own code, nested fields left out; parts are the stretches
    // of own code between nested fields (a simple field has one part).
    std::vector<std::u16string> codeParts() const;
    std::u16string codeText() const;
    // Rewrites one part of the own code (nested fields stay as they are).
    // Returns true when the XML changed.
    bool setCodePart(size_t index, std::u16string_view text);

    // The legacy form field data (w:ffData of the begin character), or empty.
    pugi::xml_node ffData() const;

private:
    friend class Fields;
    Encoding mEncoding = Encoding::Complex;
    pugi::xml_node mBegin, mSeparate, mEnd;
    std::vector<std::vector<pugi::xml_node>> mCode;  // w:instrText elements per part
    int mParent = -1;
};

class Fields {
public:
    explicit Fields(PartXml mainPart);
    int Count() const { return static_cast<int>(mFields.size()); }
    // 1-based; throws EngineError outside 1..Count.
    Field& Item(int index);
    // Scans the XML again (after edits that add or remove fields).
    void refresh();
    // Collects the code of field index (1-based) and of the fields nested in
    // it again, after an edit of its code through the story layer (which may
    // merge or drop w:instrText runs). Cheaper than refresh: only the field's
    // own stretch of the document is walked.
    void rescanCode(int index);
    const PartXml& part() const { return mPart; }

private:
    PartXml mPart;
    std::vector<Field> mFields;
};

// True for the subtrees that are not part of the story they sit in: deleted
// tracked content, text-box contents, the fallback branch of a drawing.
bool outsideStory(pugi::xml_node node);

}  // namespace tarnwick::word
