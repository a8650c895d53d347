#pragma once
// What some characters of a story's text stand for, where the text alone
// does not tell: Range.Text shows a footnote and an endnote reference both as
// U+0002, a page break and a section break both as '\f', and a field only as
// its result. Codes such as ^f, ^e, ^b and ^d need the difference.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick::word::find {

struct TextObject {
    enum class Kind : uint8_t {
        FootnoteMark,  // one U+0002
        EndnoteMark,   // one U+0002
        SectionBreak,  // one '\f' (any other '\f' is a manual page break)
        Field,         // a whole field as shown: its result, from its begin to its end
    };
    uint32_t start = 0;  // story position
    uint32_t end = 0;
    Kind kind = Kind::Field;
};

// A story's objects (sorted by start) as seen from a text handed to a
// matcher: the scan may hand over a copy whose position p is story position
// p - shift (text replaced earlier in front of it).
class TextObjects {
public:
    TextObjects() = default;
    explicit TextObjects(const std::vector<TextObject>* objects) : mObjects(objects) {}

    void setShift(int64_t shift) { mShift = shift; }

    // The object of that kind that starts at text position pos, or nullptr.
    // For fields the outermost one. The result's positions are story positions.
    const TextObject* at(size_t pos, TextObject::Kind kind) const;
    // The first object of that kind that starts in text positions [from, to), or nullptr.
    const TextObject* first(size_t from, size_t to, TextObject::Kind kind) const;
    // A text position for a story position.
    size_t toText(uint32_t storyPos) const { return static_cast<size_t>(storyPos + mShift); }

private:
    const std::vector<TextObject>* mObjects = nullptr;
    int64_t mShift = 0;
};

}  // namespace tarnwick::word::find
