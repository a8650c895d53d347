/*
 * Compiles a find text into a matcher; every call returns a NormalMatcher that uses only the case
 * and whole-word options.
 */
#include "engine/word/find/Matcher.h"

#include "engine/word/find/NormalMatcher.h"

namespace tarnwick::word {

std::unique_ptr<Matcher> Matcher::compile(std::u16string_view findText, const FindOptions& options) {
    return std::make_unique<find::NormalMatcher>(findText, options.matchCase, options.wholeWord);
}

}  // namespace tarnwick::word
