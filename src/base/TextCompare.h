#pragma once
// Comparing texts without regard to letter case. What a user typed or a
// document holds compares under Unicode full case folding ("Straße" equals
// "STRASSE"); names a file format defines as ASCII (extensions, attribute
// values such as a relationship's TargetMode, part names) compare in ASCII
// only, so that no locale or Unicode rule changes what a file means.
#include <string>
#include <string_view>

namespace tarnwick::text {

// Unicode full case folding (ICU, default mappings, no Turkic special case).
std::u16string foldCase(std::u16string_view s);
// True when both texts fold to the same text.
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);

// A..Z to a..z; every other byte as it is.
std::string lowerAscii(std::string_view s);
// True when the texts differ at most in the letter case of A..Z.
bool equalsAsciiIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tarnwick::text
