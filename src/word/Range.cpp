/*
 * A Range keeps a story pointer and two offsets, with 0 <= start <= end <= story length restored
 * by clamping on construction and on every setter. Each Range owns a Find bound to itself, so
 * copying builds a new Find and copies only its settings. Reading text goes through the story's
 * display text; writing goes through the story's replace, and the end is then moved by the change
 * in story length.
 */
#include "word/Range.h"

#include <algorithm>

#include "word/story/Story.h"

namespace tarnwick::word {

// Start is clamped into [0, len] first and end into [start, len]; for example, with length 10, (7,
// 3) becomes [7, 7).
Range::Range(Story& story, int32_t start, int32_t end)
    : mStory(&story), mStart(0), mEnd(0), mFind(std::make_unique<word::Find>(*this)) {
    int32_t len = story.length();
    mStart = std::clamp<int32_t>(start, 0, len);
    mEnd = std::clamp<int32_t>(end, mStart, len);
}

// The new Find is bound to this range, not to other's, so a search on the copy moves the copy.
Range::Range(const Range& other)
    : mStory(other.mStory), mStart(other.mStart), mEnd(other.mEnd), mFind(std::make_unique<word::Find>(*this)) {
    mFind->copySettings(*other.mFind);
}

Range& Range::operator=(const Range& other) {
    if (this == &other) return *this;
    mStory = other.mStory;
    mStart = other.mStart;
    mEnd = other.mEnd;
    // A fresh Find is built, because the old one may belong to the range being replaced; only the
    // settings come across.
    mFind = std::make_unique<word::Find>(*this);
    mFind->copySettings(*other.mFind);
    return *this;
}

Range::~Range() = default;

void Range::Start(int32_t v) {
    mStart = std::clamp<int32_t>(v, 0, mStory->length());
    mEnd = std::clamp<int32_t>(mEnd, 0, mStory->length());
    if (mEnd < mStart) mEnd = mStart;
}

void Range::End(int32_t v) {
    mEnd = std::clamp<int32_t>(v, 0, mStory->length());
    mStart = std::clamp<int32_t>(mStart, 0, mStory->length());
    if (mStart > mEnd) mStart = mEnd;
}

void Range::clamp() {
    int32_t len = mStory->length();
    mStart = std::clamp<int32_t>(mStart, 0, len);
    mEnd = std::clamp<int32_t>(mEnd, mStart, len);
}

std::u16string Range::Text() const {
    return mStory->displayText(mStart, mEnd);
}

void Range::Text(std::u16string_view text) {
    clamp();
    int32_t before = mStory->length();
    mStory->replace(mStart, mEnd, text);
    int32_t after = mStory->length();
    // The shift comes from the story's length, not from text.size(), because replace may drop
    // characters from the text. For example, [2, 5) of a 10-character story replaced by "ab"
    // leaves length 9, so end becomes 5 - 1 = 4 and the range is [2, 4).
    mEnd = std::clamp<int32_t>(mEnd + (after - before), mStart, after);
}

// Only wdCollapseEnd collapses to the end; any other value collapses to the start.
void Range::Collapse(int Direction) {
    clamp();
    if (Direction == wdCollapseEnd)
        mStart = mEnd;
    else
        mEnd = mStart;
}

}  // namespace tarnwick::word
