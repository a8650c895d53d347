#pragma once
// Language files: INI-format texts beside the program, read through the
// profile-reader rules (sections and keys without regard to case, blanks
// around an unquoted value dropped, quotes around a quoted value dropped,
// at most 4095 characters). UTF-8, or Windows-1252 when not valid UTF-8.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tarnwick {

constexpr size_t kMaxProfileValue = 4095;

// The folder of the language files: "Languages" in the shipped data folder
// ("languages" when only that spelling exists, as in a build tree or an
// installed program).
std::filesystem::path languageFolder();
// The language file in use, from gLanguageFile taken now. Only the file name
// of gLanguageFile counts, so a stored choice cannot point outside the folder.
std::filesystem::path languageFilePath();

// One value of an INI file by the profile-reader rules; empty when the file,
// the section or the key is missing. Never throws for file problems.
std::u16string readProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key);

// The text under key in section of the current language file; read anew on
// every call (nothing is cached), empty when missing.
std::u16string ReadLngValue(std::u16string_view section, std::u16string_view key);
std::u16string ReadLngValue(std::string_view section, std::string_view key);

// Hears every section and key asked of the language file, so a check can
// prove that the shipped files hold each text the program asks for. Set it
// while nothing reads (the reads take it unguarded); empty: nobody listens.
using LanguageKeyListener = std::function<void(std::u16string_view section, std::u16string_view key)>;
void listenToLanguageKeys(LanguageKeyListener listener);

// A numbered message: section "global msg" (1019: "global str"), key the
// number in four digits.
std::u16string messageText(int number);

}  // namespace tarnwick
