#include "run/PlaceSupport.h"

#include "word/Document.h"
#include "word/story/Story.h"

namespace tarnwick::places {
namespace {

// The scratch text goes empty however the search ends.
class ScratchGuard {
public:
    explicit ScratchGuard(word::Story& story) : mStory(story) {}
    ~ScratchGuard() {
        try {
            mStory.setPlainText(u"");
        } catch (...) {
        }
    }
    ScratchGuard(const ScratchGuard&) = delete;
    ScratchGuard& operator=(const ScratchGuard&) = delete;

private:
    word::Story& mStory;
};

}  // namespace

int32_t searchValue(word::Document& document, const std::u16string& value,
                    const std::function<int32_t(word::Range&)>& search, std::u16string& replaced) {
    word::Story& scratch = document.scratchStory();
    ScratchGuard guard(scratch);
    bool crlf = value.find(u"\r\n") != std::u16string::npos;
    bool lf = !crlf && value.find(u'\n') != std::u16string::npos && value.find(u'\r') == std::u16string::npos;
    std::u16string stored;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') continue;  // CR LF: one mark
        stored.push_back(value[i] == u'\n' ? u'\r' : value[i]);
    }
    scratch.setPlainText(u"");
    scratch.setPlainText(stored);
    word::Range range(scratch, 0, scratch.length());
    int32_t n = search(range);
    replaced = scratch.text();
    // The story keeps a line end as a paragraph mark; give the value its own form back.
    if (crlf || lf) {
        std::u16string out;
        for (char16_t c : replaced) {
            if (c == u'\r')
                out += crlf ? u"\r\n" : u"\n";
            else
                out.push_back(c);
        }
        replaced = std::move(out);
    }
    return n;
}

}  // namespace tarnwick::places
