#pragma once
// A strict reader of JSON text, enough for the reports the command line
// writes: objects, arrays, strings, whole numbers, true, false and null.
// Reports come from other machines and may arrive cut off or edited, so
// every departure from the grammar is an error with its byte offset, never a
// guess.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::cli {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t number = 0;
    std::string text;  // UTF-8
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in the order written

    // The member of an object with that name; nullptr when there is none.
    const JsonValue* member(std::string_view name) const;
};

// nullopt with a message in error when the text is not one JSON value.
std::optional<JsonValue> parseJson(std::string_view text, std::string& error);

}  // namespace tarnwick::cli
