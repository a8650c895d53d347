/*
 * Renders the pictures of the \@ and \# switches. formatDateTime converts the time to local time
 * and scans the picture left to right. Each run of one letter becomes a date or time element, and
 * everything else is copied. formatNumberPicture finds the span of # and 0 placeholders. From that
 * span it derives the decimals, the minimum integer digits and grouping, and it keeps the text
 * around the span as prefix and suffix.
 */
#include "word/objects/FieldPictures.h"

#include <cmath>
#include <cstdio>

#include "base/TextCompare.h"
#include "base/Utf.h"
#include "word/objects/PropertyText.h"

namespace tarnwick::word {
namespace {

const char16_t* kMonths[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                             u"July",    u"August",   u"September", u"October", u"November", u"December"};
const char16_t* kDays[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

// Zero-pads v to at least width digits: num(5, 2) gives "05" and num(5, 1) gives "5".
std::u16string num(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return text::u16(buf);
}

}  // namespace

std::u16string formatDateTime(std::time_t utc, std::u16string_view picture) {
    std::tm tm{};
    // localtime_r is POSIX; the fields depend on the process's time zone.
    localtime_r(&utc, &tm);
    std::u16string out;
    size_t i = 0;
    auto runOf = [&](char16_t c) {
        size_t n = 0;
        while (i + n < picture.size() && picture[i + n] == c) ++n;
        return n;
    };
    while (i < picture.size()) {
        char16_t c = picture[i];
        // Text in single quotes is copied without the quotes, and an unclosed quote copies the
        // rest of the picture.
        if (c == u'\'') {
            size_t close = picture.find(u'\'', i + 1);
            if (close == std::u16string_view::npos) close = picture.size();
            out.append(picture.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // This is checked before letter runs so the a, m and p inside it are not read as picture
        // letters. The case of the first letter alone picks AM/PM or am/pm.
        if (text::equalsIgnoringCase(picture.substr(i, 5), u"am/pm")) {
            bool upper = picture[i] == u'A';
            out += tm.tm_hour < 12 ? (upper ? u"AM" : u"am") : (upper ? u"PM" : u"pm");
            i += 5;
            continue;
        }
        // The whole run of a letter is one element, and its length chooses the form. For example,
        // dddd gives the day name, ddd its first three letters, and dd the zero-padded day of the
        // month. Lowercase m is minutes and uppercase M is month.
        size_t n = runOf(c);
        switch (c) {
            case u'd':
            case u'D':
                if (n >= 4)
                    out += kDays[tm.tm_wday];
                else if (n == 3)
                    out += std::u16string(kDays[tm.tm_wday]).substr(0, 3);
                else
                    out += num(tm.tm_mday, static_cast<int>(n));
                break;
            case u'M':
                if (n >= 4)
                    out += kMonths[tm.tm_mon];
                else if (n == 3)
                    out += std::u16string(kMonths[tm.tm_mon]).substr(0, 3);
                else
                    out += num(tm.tm_mon + 1, static_cast<int>(n));
                break;
            case u'y':
            case u'Y':
                // Three or more y give four digits; one or two give the last two digits.
                if (n >= 3)
                    out += num(tm.tm_year + 1900, 4);
                else
                    out += num((tm.tm_year + 1900) % 100, 2);
                break;
            case u'h': {
                int h = tm.tm_hour % 12;
                // Hours 0 and 12 both show as 12. At 14:05 the picture "h:mm am/pm" gives "2:05
                // pm".
                out += num(h == 0 ? 12 : h, n >= 2 ? 2 : 1);
                break;
            }
            case u'H':
                out += num(tm.tm_hour, n >= 2 ? 2 : 1);
                break;
            case u'm':
                out += num(tm.tm_min, n >= 2 ? 2 : 1);
                break;
            case u's':
            case u'S':
                out += num(tm.tm_sec, n >= 2 ? 2 : 1);
                break;
            default:
                // Characters that are not picture letters, such as '.', ':' or '/', are copied as
                // many times as they repeat.
                out.append(n, c);
        }
        i += n;
    }
    return out;
}

std::u16string formatNumberPicture(double value, std::u16string_view picture) {
    size_t first = picture.find_first_of(u"#0");
    // A picture without # or 0 formats the number the same way property text does.
    if (first == std::u16string_view::npos) return text::u16(proptext::formatNumber(value));
    size_t last = picture.find_last_of(u"#0");
    auto numeric = picture.substr(first, last - first + 1);
    // A decimal point inside the numeric part.
    size_t point = numeric.find(u'.');
    int decimals = 0, minInteger = 0;
    bool grouping = numeric.find(u',') != std::u16string_view::npos;
    // Each 0 before the point raises the minimum integer digits, and each # or 0 after it adds a
    // decimal. Example: "#,##0.00" gives 2 decimals, 1 minimum integer digit and grouping.
    for (size_t k = 0; k < numeric.size(); ++k) {
        char16_t c = numeric[k];
        if (point != std::u16string_view::npos && k > point && (c == u'0' || c == u'#')) ++decimals;
        if ((point == std::u16string_view::npos || k < point) && c == u'0') ++minInteger;
    }
    char buf[64];
    // Rounding to the picture's decimals happens here, on the absolute value; the sign is added
    // later.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string digits = buf;
    std::string intPart = digits.substr(0, digits.find('.'));
    std::string frac = digits.find('.') != std::string::npos ? digits.substr(digits.find('.')) : "";
    // With no 0 in the integer part, a zero integer vanishes: 0.5 with "#.00" gives ".50".
    if (intPart == "0" && minInteger == 0) intPart.clear();
    while (static_cast<int>(intPart.size()) < minInteger) intPart.insert(intPart.begin(), '0');
    if (grouping) {
        std::string grouped;
        for (size_t k = 0; k < intPart.size(); ++k) {
            // A comma goes before each digit that has a multiple of three digits to its right. So
            // 1234.567 with "#,##0.00" gives "1234.57" from snprintf, then "1,234.57".
            if (k > 0 && (intPart.size() - k) % 3 == 0) grouped.push_back(',');
            grouped.push_back(intPart[k]);
        }
        intPart = grouped;
    }
    std::u16string out(picture.substr(0, first));
    // The minus goes after the prefix, and only when a nonzero digit survives rounding: -0.004
    // with "0.00" gives "0.00".
    if (value < 0 && digits.find_first_of("123456789") != std::string::npos) out += u'-';
    out += text::u16(intPart + frac);
    out += picture.substr(last + 1);
    return out;
}

}  // namespace tarnwick::word
