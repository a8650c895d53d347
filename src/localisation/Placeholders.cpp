#include "localisation/Placeholders.h"

namespace tarnwick {
namespace {

bool isBareD(std::u16string_view text, size_t at) {
    const size_t next = at + 2;
    return next >= text.size() || (text[next] != u'1' && text[next] != u'2');
}

// "%d" alone, leaving "%d1" and "%d2" as they are.
std::u16string replaceBareD(std::u16string text, std::u16string_view value) {
    std::u16string out;
    size_t pos = 0;
    for (size_t at = text.find(u"%d"); at != std::u16string::npos; at = text.find(u"%d", at + 2)) {
        if (!isBareD(text, at)) continue;
        out.append(text, pos, at - pos);
        out.append(value);
        pos = at + 2;
    }
    out.append(text, pos, std::u16string::npos);
    return out;
}

}  // namespace

std::u16string replacePlaceholder(std::u16string text, std::u16string_view placeholder, std::u16string_view value) {
    if (placeholder.empty()) return text;
    std::u16string out;
    size_t pos = 0;
    for (size_t at = text.find(placeholder); at != std::u16string::npos; at = text.find(placeholder, pos)) {
        out.append(text, pos, at - pos);
        out.append(value);
        pos = at + placeholder.size();
    }
    out.append(text, pos, std::u16string::npos);
    return out;
}

std::vector<std::u16string> placeholdersOf(std::u16string_view text) {
    std::vector<std::u16string> found;
    if (text.find(u"%s") != std::u16string_view::npos) found.emplace_back(u"%s");
    for (size_t at = text.find(u"%d"); at != std::u16string_view::npos; at = text.find(u"%d", at + 2)) {
        if (isBareD(text, at)) {
            found.emplace_back(u"%d");
            break;
        }
    }
    if (text.find(u"%d1") != std::u16string_view::npos) found.emplace_back(u"%d1");
    if (text.find(u"%d2") != std::u16string_view::npos) found.emplace_back(u"%d2");
    return found;
}

std::u16string fillPlaceholders(std::u16string text, const std::vector<std::u16string>& args) {
    const auto names = placeholdersOf(text);
    const std::u16string* bareD = nullptr;
    for (size_t i = 0; i < names.size() && i < args.size(); ++i) {
        if (names[i] == u"%d")
            bareD = &args[i];
        else if (names[i] != u"%s")
            text = replacePlaceholder(std::move(text), names[i], args[i]);
    }
    if (bareD) text = replaceBareD(std::move(text), *bareD);
    // "%s" last: a path may itself hold "%d".
    for (size_t i = 0; i < names.size() && i < args.size(); ++i)
        if (names[i] == u"%s") text = replacePlaceholder(std::move(text), u"%s", args[i]);
    return text;
}

}  // namespace tarnwick
