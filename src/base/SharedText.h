#pragma once
// A text that is never changed in place, so that its copies can share it: a
// row's find and replacement texts are copied for every worker of a run, for
// the window's run and for each search, and a long one would otherwise be
// held that many times. Assigning a new text replaces it for that copy only.
//
//   SharedText find = u"apple";
//   SharedText copy = find;           // the same characters, not a second copy
//   std::u16string_view view = copy;  // reads like the string it holds
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

class SharedText {
public:
    SharedText() = default;
    SharedText(std::u16string text)
        : mText(text.empty() ? nullptr : std::make_shared<const std::u16string>(std::move(text))) {}
    SharedText(const char16_t* text) : SharedText(std::u16string(text)) {}

    const std::u16string& str() const { return mText ? *mText : none(); }
    operator const std::u16string&() const { return str(); }
    operator std::u16string_view() const { return str(); }
    size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }
    // The same characters held once (a copy of this one): comparing them is not needed.
    bool sharesWith(const SharedText& other) const { return mText && mText == other.mText; }
    // Where the characters are held (nullptr for an empty text): the same for
    // every copy, and for no other text while one of them is alive.
    const void* identity() const { return mText.get(); }

    friend bool operator==(const SharedText& a, std::u16string_view b) { return a.str() == b; }

private:
    static const std::u16string& none() {
        static const std::u16string nothing;
        return nothing;
    }
    std::shared_ptr<const std::u16string> mText;
};

}  // namespace tarnwick
