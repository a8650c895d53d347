#include "base/JsonText.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(JsonText, QuotesAndEscapes) {
    struct Case {
        std::string_view text;
        std::string quoted;
    };
    for (const Case& c : {
             Case{"", "\"\""}, Case{"plain", "\"plain\""}, Case{"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
             Case{"l1\nl2\r\t\b\f", "\"l1\\nl2\\r\\t\\b\\f\""},
             Case{std::string_view("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
             Case{"Zo\xc3\xab \xe2\x82\xac", "\"Zo\xc3\xab \xe2\x82\xac\""},  // UTF-8 passes through
         })
        EXPECT_EQ(jsonQuoted(c.text), c.quoted) << c.text;
}

}  // namespace
}  // namespace tarnwick
