#include "word/find/UnitSearch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <vector>

#include "word/find/TextScan.h"

namespace tarnwick::word::find {

const char16_t* findAnyUnit(const char16_t* p, const char16_t* stop, std::u16string_view units) {
#if defined(__SSE2__)
    // Fewer than four units to find repeat the last one.
    auto wanted = [&](size_t i) { return _mm_set1_epi16(static_cast<short>(units[std::min(i, units.size() - 1)])); };
    const __m128i w0 = wanted(0), w1 = wanted(1), w2 = wanted(2), w3 = wanted(3);
    // Two bits for each of the eight units from at that equals one of them.
    auto hits = [&](const char16_t* at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, w0), _mm_cmpeq_epi16(x, w1)),
                                         _mm_or_si128(_mm_cmpeq_epi16(x, w2), _mm_cmpeq_epi16(x, w3)));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    for (; stop - p >= 16; p += 16)
        if (const unsigned mask = hits(p) | (hits(p + 8) << 16)) return p + (__builtin_ctz(mask) >> 1);
    if (stop - p >= 8) {
        if (const unsigned mask = hits(p)) return p + (__builtin_ctz(mask) >> 1);
        p += 8;
    }
#endif
    for (; p < stop; ++p)
        for (char16_t u : units)
            if (*p == u) return p;
    return stop;
}

std::u16string_view unitsFoldingTo(char16_t folded) {
    struct Variants {
        std::array<char16_t, kMaxSearchUnits> units{};
        size_t count = 0;  // beyond kMaxSearchUnits: too many to look for at once
    };
    // Built once from the folding table itself, so the units found are exactly
    // those the table folds: the ASCII units, then the others that fold to
    // another unit, in ascending order.
    static const std::array<Variants, 0x80> table = [] {
        std::array<Variants, 0x80> t{};
        const char16_t* fold = foldUnitTable();
        auto add = [&](char16_t u) {
            const char16_t f = fold[u];
            if (f >= 0x80) return;
            Variants& v = t[f];
            if (v.count < kMaxSearchUnits) v.units[v.count] = u;
            ++v.count;
        };
        for (char16_t u = 0; u < 0x80; ++u) add(u);
        for (const char16_t u : unitsThatFold())
            if (u >= 0x80) add(u);
        return t;
    }();
    if (folded >= 0x80) return {};
    const Variants& v = table[folded];
    if (v.count == 0 || v.count > kMaxSearchUnits) return {};
    return {v.units.data(), v.count};
}

}  // namespace tarnwick::word::find
