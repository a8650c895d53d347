/*
 * Translates a wildcard find text into an ICU regular expression and searches with the uregex
 * functions of the ICU i18n library. translateWildcards walks the pattern once. It writes each
 * literal as an ASCII letter or digit or as an escape, turns ?, * and @ into regex operators, { }
 * into counted repeats, [ ] into sets and < > into word-edge lookarounds, and throws EngineError
 * for each ill-formed construct it detects. The constructor compiles the result once. Each find
 * clones it, sets the text and the region [from, end), and applies the step and stack limits taken
 * at construction, plus the document's SearchTimeBudget through a match callback when one is set.
 */
#include "word/find/WildcardMatcher.h"

#include <unicode/utext.h>

#include <atomic>
#include <cstdio>

#include "base/IcuI18n.h"
#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/find/CaretCodes.h"
#include "word/find/SearchTimeBudget.h"
#include "word/find/TextScan.h"

namespace tarnwick::word::find {

namespace {

// A legitimate search over a long story takes a few hundred steps at most;
// this leaves room for large documents while bounding a runaway pattern.
std::atomic<int32_t> gTimeLimit{5000};
// The stack limit in bytes. Like gTimeLimit, each WildcardMatcher reads it when it is made, so
// setWildcardLimits affects only matchers made afterwards.
std::atomic<int32_t> gStackLimit{16 * 1024 * 1024};

// translateWildcards rejects a tenth group.
constexpr int kMaxGroups = 9;
// This is the largest count a { } repeat takes. readNumber throws as soon as the digits pass it,
// so its unsigned long cannot overflow.
constexpr unsigned kMaxCount = 65535;

// These are the characters isWordChar counts as word characters: letters (ASCII letters are
// Alphabetic), decimal digits and combining marks. The lookarounds for < and > use this class.
const char16_t* const kWordClass = u"[\\p{Alphabetic}\\p{Nd}\\p{Mn}\\p{Mc}]";

[[noreturn]] void bad(const std::string& why) {
    throw EngineError(kErrBadPattern, "The wildcard pattern is not valid: " + why);
}

// Every character that is not an ASCII letter or digit becomes \x{hex}, so regex metacharacters in
// the find text lose their meaning. For example, '.' becomes \x{2E} and 'é' becomes \x{E9}.
void appendLiteral(std::u16string& out, char32_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(c));
    for (const char* p = buf; *p; ++p) out.push_back(static_cast<char16_t>(*p));
}

std::string shown(std::u16string_view s) {
    return text::toUtf8(s);
}

// The character a ^ code stands for in a wildcard pattern (outside or inside [ ]).
char32_t wildcardCode(std::u16string_view p, size_t& i) {
    // On entry i is at the caret, and on return it is past the code. A code that controlFromCode
    // maps to a nonzero character returns that character at once, except ^p, which is never passed
    // to it and so reaches its error below.
    size_t caret = i;
    if (i + 1 >= p.size()) bad("\"^\" at the end of the pattern (use ^^ for a caret)");
    char16_t code = p[i + 1];
    i += 2;
    if (code != u'p')
        if (char32_t c = controlFromCode(code)) return c;
    switch (code) {
        case u'g':
            return 0x01;
        case u'p':
            bad("\"^p\" cannot be used with wildcards (use ^13 for a paragraph mark)");
        case u'?':
            bad("\"^?\" cannot be used with wildcards (use ?)");
        case u'#':
            bad("\"^#\" cannot be used with wildcards (use [0-9])");
        case u'$':
            bad("\"^$\" cannot be used with wildcards (use [A-Za-z])");
        default:
            break;
    }
    // i goes back to the unit after the caret, so readCharCode reads from there, as in ^13. A
    // result of 0 falls through to the error, which shows the caret and the unit after it.
    --i;
    if (char32_t c = readCharCode(p, i, "Find What")) return c;
    bad("\"" + shown(p.substr(caret, 2)) + "\" is not a valid special character with wildcards");
}

// Reads the digits at i and leaves i on the first non-digit. present tells whether any digit was
// read, so "{,3}" can be refused for its missing lowest count.
unsigned readNumber(std::u16string_view p, size_t& i, bool& present) {
    unsigned long v = 0;
    present = false;
    while (i < p.size() && p[i] >= u'0' && p[i] <= u'9') {
        v = v * 10 + (p[i] - u'0');
        if (v > kMaxCount) bad("a count above " + std::to_string(kMaxCount));
        present = true;
        ++i;
    }
    return static_cast<unsigned>(v);
}

}  // namespace

void setWildcardLimits(int32_t timeLimitSteps, int32_t stackLimitBytes) {
    gTimeLimit = timeLimitSteps;
    gStackLimit = stackLimitBytes;
}
int32_t wildcardTimeLimit() {
    return gTimeLimit;
}
int32_t wildcardStackLimit() {
    return gStackLimit;
}

// groupCount gets the number of ( ) groups. For example, "<(s)@ing>" becomes
// "(?<!W)(?=W)(s)+ing(?<=W)(?!W)", with W standing for kWordClass.
std::u16string translateWildcards(std::u16string_view p, int& groupCount) {
    std::u16string out;
    groupCount = 0;
    // Only one group may be open at a time. groupStartOut marks where its contents begin in out,
    // so an empty "()" can be detected.
    bool inGroup = false;
    size_t groupStartOut = 0;
    // What the last token was: something a repeat may follow, and whether it
    // already carries one.
    bool quantifiable = false;
    bool quantified = false;
    for (size_t i = 0; i < p.size();) {
        char16_t c = p[i];
        switch (c) {
            // A backslash takes the next code point literally, including a surrogate pair.
            case u'\\': {
                if (i + 1 >= p.size()) bad("\"\\\" at the end of the pattern (use \\\\ for a backslash)");
                size_t len = 0;
                char32_t lit = codePointAt(p, i + 1, p.size(), len);
                appendLiteral(out, lit);
                i += 1 + len;
                quantifiable = true;
                quantified = false;
                continue;
            }
            case u'?':
                // '.' also matches line breaks, because the regex is compiled with UREGEX_DOTALL.
                out += u".";
                ++i;
                quantifiable = true;
                quantified = false;
                continue;
            case u'*':
                // The shortest text that lets the rest of the pattern match.
                out += u".*?";
                ++i;
                // A repeat straight after * is refused, because * is neither quantifiable nor
                // quantified.
                quantifiable = false;
                quantified = false;
                continue;
            case u'@':
            case u'{': {
                // A repeat after another repeat gets its own message. At the start or after *, (,
                // < or >, the message says what a repeat must follow.
                if (!quantifiable) {
                    bad(quantified ? "two repeats in a row"
                                   : "\"" + shown(p.substr(i, 1)) + "\" must follow a character, a [ ] set or a group");
                }
                if (c == u'@') {
                    out += u"+";
                    ++i;
                } else {
                    size_t open = i++;
                    bool hasMin = false, hasMax = false;
                    unsigned lo = readNumber(p, i, hasMin);
                    if (!hasMin) bad("a repeat needs its lowest count, as in {1,3}");
                    // Counts start at 1, so "{0}" and "{0,3}" are refused.
                    if (lo == 0) bad("a repeat cannot start at 0 (use {1,…})");
                    // "{n}" means exactly n, "{n,}" at least n and "{n,m}" n to m. The output
                    // keeps the same form, so "{2,}" stays "{2,}".
                    bool comma = i < p.size() && p[i] == u',';
                    unsigned hi = 0;
                    if (comma) {
                        ++i;
                        hi = readNumber(p, i, hasMax);
                    }
                    if (i >= p.size() || p[i] != u'}') bad("\"{\" without its closing \"}\"");
                    ++i;
                    // "{3,1}" is refused, while "{3,3}" passes.
                    if (hasMax && hi < lo) bad("\"" + shown(p.substr(open, i - open)) + "\" counts downwards");
                    out += u"{" + text::u16(std::to_string(lo));
                    if (comma) out += u",";
                    if (hasMax) out += text::u16(std::to_string(hi));
                    out += u"}";
                }
                quantifiable = false;
                quantified = true;
                continue;
            }
            case u'[': {
                size_t open = i++;
                std::u16string set = u"[";
                // "[!...]" negates the set, which becomes "[^...]" in the regex.
                if (i < p.size() && p[i] == u'!') {
                    set += u"^";
                    ++i;
                }
                bool any = false;
                while (true) {
                    if (i >= p.size()) bad("\"[\" without its closing \"]\"");
                    if (p[i] == u']') {
                        ++i;
                        break;
                    }
                    // A set member is a ^ code, a backslash-escaped character (so "\]" can be a
                    // member) or a plain code point. i ends past it.
                    auto item = [&]() -> char32_t {
                        if (p[i] == u'^') return wildcardCode(p, i);
                        if (p[i] == u'\\') {
                            if (i + 1 >= p.size()) bad("\"[\" without its closing \"]\"");
                            ++i;
                        }
                        size_t len = 0;
                        char32_t ch = codePointAt(p, i, p.size(), len);
                        i += len;
                        return ch;
                    };
                    char32_t first = item();
                    // A '-' between two members makes a range. A '-' right before ']' becomes a
                    // member on the next pass, so "[a-]" holds a and '-'.
                    if (i + 1 < p.size() && p[i] == u'-' && p[i + 1] != u']') {
                        ++i;
                        char32_t last = item();
                        // Ranges compare code points, so "[z-a]" is refused.
                        if (last < first) {
                            bad("the range in \"" + shown(p.substr(open, i - open)) +
                                "\" does not ascend in character-code order");
                        }
                        // Both ends are written like any literal, so "[.-/]" becomes
                        // "[\x{2E}-\x{2F}]".
                        appendLiteral(set, first);
                        set += u"-";
                        appendLiteral(set, last);
                    } else {
                        appendLiteral(set, first);
                    }
                    any = true;
                }
                // "[]" and "[!]" hold nothing, because a ']' right after "[" or "[!" closes the
                // set.
                if (!any) bad("an empty [ ] set");
                out += set + u"]";
                quantifiable = true;
                quantified = false;
                continue;
            }
            case u'(':
                if (inGroup) bad("groups cannot be nested");
                // There can be at most kMaxGroups groups.
                if (groupCount == kMaxGroups) bad("more than nine groups");
                inGroup = true;
                ++groupCount;
                out += u"(";
                groupStartOut = out.size();
                ++i;
                quantifiable = false;
                quantified = false;
                continue;
            case u')':
                if (!inGroup) bad("\")\" without its opening \"(\"");
                // Nothing has been written since '(', so the group is empty.
                if (out.size() == groupStartOut) bad("an empty group \"()\"");
                inGroup = false;
                out += u")";
                ++i;
                // A closed group may take a repeat, as in "(ab)@".
                quantifiable = true;
                quantified = false;
                continue;
            case u']':
            case u'}':
                // A stray ']' or '}' is an error, not a literal. The message shows the escape that
                // finds it.
                bad("\"" + shown(p.substr(i, 1)) + "\" without its opening bracket (use \\" + shown(p.substr(i, 1)) +
                    " to find it)");
            case u'<':
                // '<' marks a word start: no word character before and one after. Lookarounds take
                // no characters, so the match span does not include them.
                out += u"(?<!";
                out += kWordClass;
                out += u")(?=";
                out += kWordClass;
                out += u")";
                ++i;
                quantifiable = false;
                quantified = false;
                continue;
            case u'>':
                // '>' marks a word end: a word character before and none after.
                out += u"(?<=";
                out += kWordClass;
                out += u")(?!";
                out += kWordClass;
                out += u")";
                ++i;
                quantifiable = false;
                quantified = false;
                continue;
            case u'^': {
                // A ^ code outside a set is a literal character, escaped like any other.
                // wildcardCode has already moved i past it.
                char32_t ch = wildcardCode(p, i);
                appendLiteral(out, ch);
                quantifiable = true;
                quantified = false;
                continue;
            }
            default: {
                size_t len = 0;
                char32_t ch = codePointAt(p, i, p.size(), len);
                appendLiteral(out, ch);
                i += len;
                quantifiable = true;
                quantified = false;
                continue;
            }
        }
    }
    // The pattern ended while a group was still open.
    if (inGroup) bad("\"(\" without its closing \")\"");
    return out;
}

namespace {

// ICU's regular expressions, loaded on the first wildcard search.
const IcuI18nFunctions& regexLibrary() {
    // Throws EngineError with the loader's message when the library is not loaded.
    const IcuI18nLibrary& library = icuI18nLibrary();
    if (!library.loaded) throw EngineError(kErrGeneric, library.error);
    return library.functions;
}

[[noreturn]] void searchFailed(UErrorCode status) {
    throw EngineError(kErrGeneric, std::string("Wildcard search failed: ") + u_errorName(status));
}

}  // namespace

void WildcardMatcher::Close::operator()(URegularExpression* re) const {
    // Only a loaded library made one.
    icuI18nLibrary().functions.uregex_close(re);
}

WildcardMatcher::WildcardMatcher(std::u16string_view pattern)
    : mPatternText(pattern), mTimeLimit(gTimeLimit.load()), mStackLimit(gStackLimit.load()) {
    // An empty pattern builds no regex, and find then returns nothing.
    if (pattern.empty()) return;
    // Translation errors throw before the library is loaded.
    std::u16string regex = translateWildcards(pattern, mGroups);
    const IcuI18nFunctions& icu = regexLibrary();
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    // UREGEX_DOTALL lets ? and * cross line breaks. parseError is filled in, but only status
    // reaches the message.
    mPattern.reset(icu.uregex_open(reinterpret_cast<const UChar*>(regex.data()), static_cast<int32_t>(regex.size()),
                                   UREGEX_DOTALL, &parseError, &status));
    if (U_FAILURE(status) || !mPattern) {
        mPattern.reset();
        throw EngineError(kErrBadPattern, std::string("The wildcard pattern is not valid: ") + u_errorName(status));
    }
}

WildcardMatcher::~WildcardMatcher() = default;

std::optional<Match> WildcardMatcher::find(std::u16string_view text, size_t from, size_t end) const {
    if (!mPattern) return std::nullopt;
    end = std::min(end, text.size());
    // An empty or inverted window finds nothing without calling ICU.
    if (from >= end) return std::nullopt;
    const IcuI18nFunctions& icu = regexLibrary();
    UErrorCode status = U_ZERO_ERROR;
    // A clone shares the compiled pattern and has a matching state of its own.
    std::unique_ptr<URegularExpression, Close> matcher(icu.uregex_clone(mPattern.get(), &status));
    if (U_FAILURE(status) || !matcher) searchFailed(status);
    URegularExpression* re = matcher.get();
    // The UText reads the caller's text in place, so text must outlive the search. Closer closes
    // it on every return or throw.
    UText* ut = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.data()),
                                 static_cast<int64_t>(text.size()), &status);
    struct Closer {
        UText* t;
        ~Closer() { utext_close(t); }
    } closer{ut};
    // Each ICU call does nothing once status holds a failure, so the single check after
    // setRegion64 covers the whole setup.
    icu.uregex_setUText(re, ut, &status);
    // Setting the stack limit resets the matcher: limits first, then the region.
    icu.uregex_setTimeLimit(re, mTimeLimit, &status);
    icu.uregex_setStackLimit(re, mStackLimit, &status);
    // ICU calls back every few thousand steps: cheap enough to read the clock each time.
    if (mTimeBudget)
        icu.uregex_setMatchCallback(
            re,
            [](const void* budget, int32_t) -> UBool { return !static_cast<const SearchTimeBudget*>(budget)->spent(); },
            mTimeBudget, &status);
    // With transparent bounds, the lookarounds of < and > see text outside [from, end), so when
    // from lies inside a word, < cannot match there. With anchoring bounds off, the region's edges
    // do not count as the start or end of input.
    icu.uregex_useTransparentBounds(re, true, &status);
    icu.uregex_useAnchoringBounds(re, false, &status);
    icu.uregex_setRegion64(re, static_cast<int64_t>(from), static_cast<int64_t>(end), &status);
    if (U_FAILURE(status)) searchFailed(status);
    // findNext moves on after each empty match, so the first non-empty one is returned. A pattern
    // of "*" alone becomes a lazy ".*?" and never finds anything.
    while (icu.uregex_findNext(re, &status)) {
        int64_t s = icu.uregex_start64(re, 0, &status);
        int64_t e = icu.uregex_end64(re, 0, &status);
        // A failure ends the loop, so the status checks below report it.
        if (U_FAILURE(status)) break;
        if (e <= s) continue;  // a match is never empty
        Match m;
        m.start = static_cast<size_t>(s);
        m.length = static_cast<size_t>(e - s);
        // Groups are reported in order from 1 to mGroups. A group that took no part gets start
        // npos and length 0.
        for (int g = 1; g <= mGroups; ++g) {
            int64_t gs = icu.uregex_start64(re, g, &status);
            int64_t ge = icu.uregex_end64(re, g, &status);
            if (gs < 0) {
                m.groups.emplace_back(std::u16string_view::npos, 0);
            } else {
                m.groups.emplace_back(static_cast<size_t>(gs), static_cast<size_t>(ge - gs));
            }
        }
        return m;
    }
    // The callback returned false once the budget was spent. The budget then throws its own
    // SearchStoppedError naming the pattern.
    if (status == U_REGEX_STOPPED_BY_CALLER && mTimeBudget) mTimeBudget->fail(mPatternText);
    // ICU's step limit (mTimeLimit) and stack limit (mStackLimit) each end the search with a
    // SearchStoppedError. Any other failure throws a plain EngineError.
    if (status == U_REGEX_TIME_OUT)
        throw SearchStoppedError(kErrBadPattern,
                                 "The wildcard pattern \"" + text::toUtf8(mPatternText) + "\" ran past its time limit");
    if (status == U_REGEX_STACK_OVERFLOW)
        throw SearchStoppedError(
            kErrBadPattern, "The wildcard pattern \"" + text::toUtf8(mPatternText) + "\" ran past its memory limit");
    if (U_FAILURE(status))
        throw EngineError(kErrBadPattern, std::string("Wildcard search failed: ") + u_errorName(status));
    return std::nullopt;
}

std::u16string WildcardMatcher::replacement(std::u16string_view text, const Match& match,
                                            std::u16string_view replaceText) const {
    // The last argument is true here, where SoundsLikeMatcher passes false. The result is not
    // passed through adaptCase.
    return expandReplacement(replaceText, text, match, true);
}

}  // namespace tarnwick::word::find
