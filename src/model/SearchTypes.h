#pragma once
// The search types an entry names in its SearchType: how its FindWhat is
// matched. Lists store these texts; the run chooses the matcher by them.
#include <array>
#include <string_view>

namespace tarnwick {

inline constexpr std::u16string_view kNormalSearch = u"Normal Search";
inline constexpr std::u16string_view kUseWildcards = u"Use Wildcards";
inline constexpr std::u16string_view kSoundLike = u"Sound Like";
inline constexpr std::u16string_view kFindAllWordForm = u"Find All Word Form";

inline constexpr std::array<std::u16string_view, 4> kSearchTypeNames = {kNormalSearch, kUseWildcards, kSoundLike,
                                                                        kFindAllWordForm};

}  // namespace tarnwick
