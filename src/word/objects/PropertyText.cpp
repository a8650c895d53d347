/*
 * Converts document property values between text and typed values: W3CDTF timestamps (UTC), a
 * local-time "yyyy-MM-dd HH:mm:ss" text form, integers, doubles and Booleans, plus space trimming.
 * The parsers share three helpers: ascii() trims and rejects non-ASCII text, digits() reads
 * fixed-width numeric fields, and compose() range-checks broken-down fields and turns them into a
 * time_t. Every parser reports malformed input as an empty optional and never throws.
 */
#include "word/objects/PropertyText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/TextCompare.h"
#include "base/Utf.h"

namespace tarnwick::word::proptext {
namespace {

// Reads exactly n decimal digits at pos, so digits("2024-05", 0, 4, y) sets y to 2024; text that
// is too short or holds a non-digit returns false and leaves out untouched.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// Counts the no-break space (U+00A0) as blank as well as the ASCII blanks.
bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x00A0 || c == u'\r' || c == u'\n';
}

// The text without surrounding white space, as ASCII; empty when it holds anything else.
std::string ascii(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // A single character above 0x7F, such as a full-width digit, empties the whole result, so the
    // callers' empty checks reject the text.
    std::string out;
    for (char16_t c : text) {
        if (c > 0x7F) return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// Fields of a broken-down date, validated; utc: whether they are UTC or local.
std::optional<std::time_t> compose(int y, int mo, int d, int h, int mi, int s, bool utc) {
    // Day is only checked against 31 here, since the month-length test comes after conversion;
    // second 60 is let through, and digits() never yields negatives.
    if (y < 1601 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return {};
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 lets mktime work out daylight saving for local times.
    tm.tm_isdst = -1;
    // timegm and mktime normalise tm in place, for example 2023-02-31 becomes 3 March, so an
    // untouched copy is kept to compare against.
    std::tm check = tm;
    std::time_t t = utc ? timegm(&tm) : std::mktime(&tm);
    if (tm.tm_mday != check.tm_mday || tm.tm_mon != check.tm_mon) return {};  // 31 February and such
    return t;
}

}  // namespace

// Date parts missing from the end default to month 1, day 1 and 00:00:00, so "2024" reads as
// 2024-01-01T00:00:00Z.
std::optional<std::time_t> parseW3cdtf(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    int y = 0, mo = 1, d = 1, h = 0, mi = 0, sec = 0;
    if (!digits(s, 0, 4, y)) return {};
    size_t p = 4;
    if (p < s.size()) {
        if (s[p] != '-' || !digits(s, p + 1, 2, mo)) return {};
        p += 3;
    }
    if (p < s.size()) {
        if (s[p] != '-' || !digits(s, p + 1, 2, d)) return {};
        p += 3;
    }
    long offset = 0;
    if (p < s.size()) {
        // A time needs at least "Thh:mm"; the p + 3 test keeps s[p + 3] inside the string.
        if (s[p] != 'T' || !digits(s, p + 1, 2, h) || p + 3 >= s.size() || s[p + 3] != ':' || !digits(s, p + 4, 2, mi))
            return {};
        p += 6;
        if (p < s.size() && s[p] == ':') {
            if (!digits(s, p + 1, 2, sec)) return {};
            p += 3;
            // Fraction digits are skipped, so the result keeps whole seconds only.
            if (p < s.size() && s[p] == '.') {
                ++p;
                while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
            }
        }
        // A time with no zone designator keeps offset 0 and is read as UTC.
        if (p < s.size()) {
            if (s[p] == 'Z') {
                ++p;
            } else if (s[p] == '+' || s[p] == '-') {
                int oh = 0, om = 0;
                if (!digits(s, p + 1, 2, oh) || p + 3 >= s.size() || s[p + 3] != ':' || !digits(s, p + 4, 2, om))
                    return {};
                offset = (oh * 60L + om) * 60L * (s[p] == '+' ? 1 : -1);
                p += 6;
            } else {
                return {};
            }
        }
        if (p != s.size()) return {};
    }
    auto t = compose(y, mo, d, h, mi, sec, true);
    if (!t) return {};
    return *t - offset;
}

// Always writes the full form with "Z" and whole seconds, in UTC via POSIX gmtime_r.
std::string formatW3cdtf(std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Writes the time in the process's local zone, with a blank instead of "T", which is the form
// parseDateText reads back as local time.
std::u16string dateText(std::time_t utc) {
    std::tm tm{};
    localtime_r(&utc, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text::u16(buf);
}

std::optional<std::time_t> parseDateText(std::u16string_view text) {
    std::string s = ascii(text);
    if (s.empty()) return {};
    // Only the W3CDTF form contains a "T", so any "T" sends the text there; that includes its UTC
    // reading and its offsets.
    if (s.find('T') != std::string::npos) return parseW3cdtf(s);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // Accepts exactly three lengths: 10 ("yyyy-MM-dd"), 16 (adds " HH:mm") and 19 (adds ":ss").
    // Missing time fields stay 0.
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d))
        return {};
    if (s.size() > 10) {
        if (s[10] != ' ' || !digits(s, 11, 2, h) || s.size() < 16 || s[13] != ':' || !digits(s, 14, 2, mi)) return {};
        if (s.size() > 16) {
            if (s.size() != 19 || s[16] != ':' || !digits(s, 17, 2, sec)) return {};
        }
    }
    // Read in the process's time zone: "2024-05-02 09:30" is 09:30 local time.
    return compose(y, mo, d, h, mi, sec, false);
}

std::optional<long long> parseInteger(std::u16string_view text) {
    std::string s = ascii(text);
    if (s.empty()) return {};
    long long v = 0;
    const char* b = s.data();
    // from_chars rejects a leading '+', so one is skipped. The ptr test rejects trailing text such
    // as "12abc", and overflow sets ec, which also gives an empty result.
    if (*b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return {};
    return v;
}

std::optional<double> parseNumber(std::u16string_view text) {
    std::string s = ascii(text);
    if (s.empty()) return {};
    double v = 0;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto [ptr, ec] = std::from_chars(b, s.data() + s.size(), v);
    // from_chars accepts "inf" and "nan", and isfinite turns them away.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return {};
    return v;
}

std::string formatNumber(double value) {
    char buf[40];
    // %.15g drops float noise and trailing zeros: 0.1 + 0.2 prints "0.3" and 1e20 prints "1e+20".
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

std::optional<bool> parseBool(std::u16string_view text) {
    const std::string s = text::lowerAscii(ascii(text));
    if (s == "true" || s == "yes") return true;
    if (s == "false" || s == "no") return false;
    // Otherwise any finite number counts, nonzero as true: "2" is true and "0.0" is false. The
    // words above are matched case-insensitively.
    if (auto n = parseNumber(text)) return *n != 0;
    return {};
}

// Trimming as the product trims values: spaces only, as the classic Trim does.
std::u16string trimBoth(std::u16string_view text) {
    // Only U+0020 is removed here, so tabs and no-break spaces stay, unlike in ascii(); text of
    // spaces alone gives "".
    size_t b = 0, e = text.size();
    while (b < e && text[b] == u' ') ++b;
    while (e > b && text[e - 1] == u' ') --e;
    return std::u16string(text.substr(b, e - b));
}

std::u16string trimRight(std::u16string_view text) {
    size_t e = text.size();
    while (e > 0 && text[e - 1] == u' ') --e;
    return std::u16string(text.substr(0, e));
}

}  // namespace tarnwick::word::proptext
