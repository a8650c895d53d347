#pragma once
// Word's Range: a span [Start, End) of one story.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "word/Find.h"

namespace tarnwick::word {

class Story;

constexpr int wdCollapseEnd = 0;
constexpr int wdCollapseStart = 1;

class Range {
public:
    Range(Story& story, int32_t start, int32_t end);
    Range(const Range& other);
    Range& operator=(const Range& other);
    ~Range();

    int32_t Start() const { return mStart; }
    // Clamped to the story; a start past the end moves the end along.
    void Start(int32_t v);
    int32_t End() const { return mEnd; }
    // Clamped to the story; an end before the start moves the start along.
    void End(int32_t v);

    // The text with each table cell or row end shown as "\r\a".
    std::u16string Text() const;
    // Replaces the range's text ("" deletes it); the range then spans the new text.
    void Text(std::u16string_view text);

    word::Find& Find() { return *mFind; }
    void Collapse(int Direction = wdCollapseStart);

    Story& story() const { return *mStory; }

    // Clamps Start and End into the story (after its text changed).
    void clamp();

private:
    Story* mStory;
    int32_t mStart;
    int32_t mEnd;
    std::unique_ptr<word::Find> mFind;
};

}  // namespace tarnwick::word
