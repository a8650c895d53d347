#include "word/find/Matcher.h"

#include "word/find/NormalMatcher.h"
#include "word/find/SoundsLikeMatcher.h"
#include "word/find/WildcardMatcher.h"
#include "word/find/WordFormMatcher.h"

namespace tarnwick::word {

std::unique_ptr<Matcher> Matcher::compile(std::u16string_view findText, const FindOptions& options) {
    // The search types exclude each other; match case and whole word only
    // concern normal search (wildcards are always case-sensitive and use < >).
    if (options.wildcards) return std::make_unique<find::WildcardMatcher>(findText);
    if (options.soundsLike) return std::make_unique<find::SoundsLikeMatcher>(findText);
    if (options.allWordForms) return std::make_unique<find::WordFormMatcher>(findText);
    return std::make_unique<find::NormalMatcher>(findText, options.matchCase, options.wholeWord);
}

std::unique_ptr<Matcher> Matcher::compileShared(const SharedText& findText, const FindOptions& options) {
    if (options.wildcards || options.soundsLike || options.allWordForms) return compile(findText.str(), options);
    return find::NormalMatcher::sharing(findText, options.matchCase, options.wholeWord);
}

}  // namespace tarnwick::word
