/*
 * Reads single values from INI-style language files, scanning the whole file anew on each call
 * with case-folded section and key matching. readFile loads the bytes under a size cap,
 * readProfileString decodes them and finds the first section of the wanted name and its first
 * matching key, and profileValue trims, unquotes and truncates that value. ReadLngValue resolves
 * the current language file and reports each asked section and key to an optional listener before
 * reading.
 */
#include "localisation/LanguageFile.h"

#include <unicode/unistr.h>

#include <cstdio>
#include <fstream>
#include <system_error>

#include "app/Application.h"
#include "base/Paths.h"
#include "base/TextCompare.h"
#include "base/Utf.h"

namespace tarnwick {
namespace {

// Language files are small; anything larger is not one.
constexpr std::uintmax_t kMaxFileSize = 64u * 1024 * 1024;

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view trim(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// False for a missing, non-regular or oversized file, or one that cannot be opened; the error_code
// forms keep the filesystem calls from throwing.
bool readFile(const std::filesystem::path& file, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileSize) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The buffer is cut to the bytes actually read, in case fewer arrive than the size query
    // reported.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return true;
}

std::u16string profileValue(std::u16string_view raw) {
    std::u16string_view v = trim(raw);
    // Quotes are dropped only when the same mark opens and closes the value, so 'abc' gives abc
    // while a value opened by ' and closed by a double quote keeps both marks.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
        v.remove_prefix(1);
        v.remove_suffix(1);
    }
    if (v.size() > kMaxProfileValue) {
        size_t cut = kMaxProfileValue;
        // Never leave half of a surrogate pair at the end.
        if (v[cut - 1] >= 0xD800 && v[cut - 1] <= 0xDBFF) --cut;
        v = v.substr(0, cut);
    }
    return std::u16string(v);
}

}  // namespace

std::filesystem::path languageFolder() {
    const auto folder = shippedDataFolder();
    std::error_code ec;
    // Languages wins whenever it is a directory. The lowercase name is used only when it exists
    // and the capitalised one does not, and the capitalised path is returned even when neither
    // exists.
    if (!std::filesystem::is_directory(folder / "Languages", ec) &&
        std::filesystem::is_directory(folder / "languages", ec))
        return folder / "languages";
    return folder / "Languages";
}

std::filesystem::path languageFilePath() {
    return languageFolder() / gLanguageFile.filename();
}

std::u16string readProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key) {
    std::string bytes;
    if (!readFile(file, bytes)) return {};
    std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
    const std::u16string content = text::fromUtf8OrCp1252(view);
    const std::u16string wantSection = text::foldCase(section);
    const std::u16string wantKey = text::foldCase(key);

    bool inSection = false;
    bool sectionSeen = false;
    size_t pos = 0;
    // The <= lets a last line without a trailing newline be read; pos then passes the end and the
    // loop stops.
    while (pos <= content.size()) {
        size_t end = content.find(u'\n', pos);
        if (end == std::u16string::npos) end = content.size();
        std::u16string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        line = trim(line);
        if (line.empty() || line.front() == u';') continue;
        if (line.front() == u'[') {
            // The last ] closes the name, so [ Global Msg ] matches section global msg after
            // trimming and folding; a header without ] is skipped.
            const size_t close = line.rfind(u']');
            if (close == std::u16string_view::npos) continue;
            // Only the first section of a name is searched, as the profile reader does.
            if (sectionSeen) return {};
            inSection = text::foldCase(trim(line.substr(1, close - 1))) == wantSection;
            sectionSeen = inSection;
            continue;
        }
        if (!inSection) continue;
        const size_t eq = line.find(u'=');
        if (eq == std::u16string_view::npos) continue;
        // The first = splits the line, so a value may itself hold = signs; the first matching key
        // in the section wins.
        if (text::foldCase(trim(line.substr(0, eq))) == wantKey) return profileValue(line.substr(eq + 1));
    }
    return {};
}

namespace {

LanguageKeyListener& keyListener() {
    static LanguageKeyListener listener;
    return listener;
}

}  // namespace

void listenToLanguageKeys(LanguageKeyListener listener) {
    keyListener() = std::move(listener);
}

std::u16string ReadLngValue(std::u16string_view section, std::u16string_view key) {
    if (const auto& listener = keyListener()) listener(section, key);
    return readProfileString(languageFilePath(), section, key);
}

std::u16string ReadLngValue(std::string_view section, std::string_view key) {
    return ReadLngValue(std::u16string_view(text::fromUtf8(section)), std::u16string_view(text::fromUtf8(key)));
}

std::u16string messageText(int number) {
    char key[16];
    std::snprintf(key, sizeof key, "%04d", number);
    return ReadLngValue(number == 1019 ? "global str" : "global msg", key);
}

}  // namespace tarnwick
