// Writes the case-folding pairs the find engine compiles into its folding
// table: every BMP code unit that Unicode simple case folding (as the ICU the
// programs are built with has it) maps to another BMP unit, ascending. Run
// by the build; the table is then constant data, with nothing to compute or
// fault in at run time.
//
// usage: make_fold_table OUTPUT
#include <unicode/uchar.h>
#include <unicode/uvernum.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by tools/make_fold_table from ICU %s; {unit, folded unit}.\n", U_ICU_VERSION);
    for (UChar32 c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // surrogates stand for themselves
        const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        if (folded != c && folded < 0x10000) std::fprintf(out, "{0x%04X, 0x%04X},\n", c, folded);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
