/*
 * Parses JSON text by recursive descent over a string_view into a JsonValue tree. parseValue looks
 * at the first byte after whitespace and hands off to the object, array, string, number or literal
 * reader, and the container readers call back into parseValue with the depth raised by one. mAt is
 * the single cursor every reader advances, and mError holds the first failure, so parseJson
 * reports one message with the byte offset where parsing stopped. Object members keep their
 * written order and any duplicates.
 */
#include "JsonValue.h"

#include <charconv>

#include "base/Utf.h"

namespace tarnwick::cli {
namespace {

// Deeper nesting than any report has; the bound keeps a hostile file from
// exhausting the stack.
constexpr int kMaxDepth = 32;

class Parser {
public:
    explicit Parser(std::string_view text) : mText(text) {}

    // The whole text must be one value with only whitespace after it, so "{} x" fails with "text
    // after the end" even though the object parsed.
    std::optional<JsonValue> document(std::string& error) {
        JsonValue value;
        bool ok = parseValue(value, 0);
        skipSpace();
        if (ok && mAt != mText.size()) ok = fail("text after the end");
        if (!ok) {
            error = mError + " at byte " + std::to_string(mAt);
            return std::nullopt;
        }
        return value;
    }

private:
    // Only the first message is kept, so an outer check failing after an inner one cannot hide the
    // earlier, more precise reason; it returns false so callers can return it directly.
    bool fail(const char* what) {
        if (mError.empty()) mError = what;
        return false;
    }
    void skipSpace() {
        while (mAt < mText.size() &&
               (mText[mAt] == ' ' || mText[mAt] == '\n' || mText[mAt] == '\r' || mText[mAt] == '\t'))
            ++mAt;
    }
    // Whitespace before the expected character is skipped even when the character is absent, so a
    // later error offset points past those spaces.
    bool take(char c) {
        skipSpace();
        if (mAt < mText.size() && mText[mAt] == c) {
            ++mAt;
            return true;
        }
        return false;
    }
    // Compares the exact bytes at the cursor, so "True" or a cut-off "nul" fails with "unknown
    // word".
    bool word(std::string_view w) {
        if (mText.substr(mAt, w.size()) != w) return fail("unknown word");
        mAt += w.size();
        return true;
    }

    bool parseValue(JsonValue& value, int depth) {
        // Depth is 0 for the top value and one more for each enclosing array or object, so any
        // value inside 33 nested containers fails.
        if (depth > kMaxDepth) return fail("nested too deeply");
        skipSpace();
        if (mAt >= mText.size()) return fail("unexpected end");
        const char c = mText[mAt];
        if (c == '{') return parseObject(value, depth);
        if (c == '[') return parseArray(value, depth);
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return parseString(value.text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) return parseNumber(value);
        if (c == 't' || c == 'f') {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = c == 't';
            return word(value.boolean ? "true" : "false");
        }
        // Anything else must be the literal null; the value keeps its default Null kind.
        return word("null");
    }

    bool parseObject(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++mAt;
        // An empty object is accepted; a trailing comma before '}' fails, because the loop then
        // demands another member name.
        if (take('}')) return true;
        do {
            skipSpace();
            std::string name;
            if (mAt >= mText.size() || mText[mAt] != '"') return fail("a member name expected");
            if (!parseString(name)) return false;
            if (!take(':')) return fail("':' expected");
            JsonValue member;
            if (!parseValue(member, depth + 1)) return false;
            value.members.emplace_back(std::move(name), std::move(member));
        } while (take(','));
        return take('}') || fail("',' or '}' expected");
    }

    bool parseArray(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++mAt;
        // As with objects, a trailing comma is an error because the loop then parses a further
        // value.
        if (take(']')) return true;
        do {
            JsonValue item;
            if (!parseValue(item, depth + 1)) return false;
            value.items.push_back(std::move(item));
        } while (take(','));
        return take(']') || fail("',' or ']' expected");
    }

    // Whole numbers only: every number of a report is a count.
    bool parseNumber(JsonValue& value) {
        value.kind = JsonValue::Kind::Number;
        const char* begin = mText.data() + mAt;
        const char* end = mText.data() + mText.size();
        // from_chars accepts a leading '-' but no '+', and a value beyond the range of int64_t
        // returns an error code, so both fail here.
        auto [stop, ec] = std::from_chars(begin, end, value.number);
        if (ec != std::errc()) return fail("a whole number expected");
        const std::string_view digits(begin, static_cast<size_t>(stop - begin));
        // JSON allows no leading zeros, and a fraction or exponent means the
        // value is not a count.
        if (digits.starts_with("0") && digits.size() > 1) return fail("leading zero");
        // A negative number with a zero first digit, such as "-07", is refused the same way.
        if (digits.starts_with("-0")) return fail("leading zero");
        mAt += digits.size();
        // from_chars stops at the '.' of "3.5" or the 'e' of "1e3", so this check reports a number
        // error rather than leaving the rest as following text.
        if (mAt < mText.size() && (mText[mAt] == '.' || mText[mAt] == 'e' || mText[mAt] == 'E'))
            return fail("a whole number expected");
        return true;
    }

    bool hex4(uint32_t& unit) {
        if (mAt + 4 > mText.size()) return fail("unexpected end");
        // Exactly four hex digits, in either case, must be consumed; "12g4" stops early and fails.
        auto [stop, ec] = std::from_chars(mText.data() + mAt, mText.data() + mAt + 4, unit, 16);
        if (ec != std::errc() || stop != mText.data() + mAt + 4) return fail("bad \\u escape");
        mAt += 4;
        return true;
    }

    bool parseString(std::string& out) {
        ++mAt;  // the opening quote
        for (;;) {
            if (mAt >= mText.size()) return fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(mText[mAt++]);
            if (c == '"') return true;
            if (c < 0x20) return fail("control character in a string");
            if (c != '\\') {
                // Other bytes, including those of multibyte UTF-8 sequences, are copied as they
                // are.
                out += static_cast<char>(c);
                continue;
            }
            if (mAt >= mText.size()) return fail("unterminated string");
            const char e = mText[mAt++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    // A low surrogate may only follow a high one.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone surrogate");
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (mText.substr(mAt, 2) != "\\u") return fail("lone surrogate");
                        mAt += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail("lone surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    text::appendUtf8(out, cp);
                    break;
                }
                default:
                    return fail("unknown escape");
            }
        }
    }

    std::string_view mText;
    size_t mAt = 0;
    std::string mError;
};

}  // namespace

// Linear search in written order, so with duplicate names the first wins; a value parsed as
// anything but an object has no members and gives nullptr.
const JsonValue* JsonValue::member(std::string_view name) const {
    for (const auto& [key, value] : members)
        if (key == name) return &value;
    return nullptr;
}

std::optional<JsonValue> parseJson(std::string_view text, std::string& error) {
    return Parser(text).document(error);
}

}  // namespace tarnwick::cli
