// The zip layer's own round trip: what the writer deflates, the reader
// inflates back byte for byte with a matching CRC, at every level the engine
// and its benchmarks use, for content that deflate treats differently.
#include "word/package/Zip.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

namespace tarnwick::word {
namespace {

std::string randomBytes(size_t n) {
    std::mt19937 rng(7);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(rng() & 0xff);
    return out;
}

TEST(Zip, WrittenEntriesInflateBackAtEveryLevel) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"markup", std::string(2000, ' ') + "<w:t>caf\xC3\xA9</w:t>"},
        {"a mebibyte of one letter", std::string(1 << 20, 'a')},
        {"incompressible", randomBytes(300000)},
    };
    for (int level : {1, 6, 12}) {
        ZipWriter w;
        for (const auto& c : cases) {
            ZipEntry like;
            like.name = c.name;
            w.addDeflated(like, c.content, level);
        }
        ZipArchive zip(w.finish(""));
        ASSERT_EQ(zip.entries().size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + " at level " + std::to_string(level));
            EXPECT_EQ(zip.entries()[i].crc, crc32Of(cases[i].content));
            EXPECT_EQ(zip.inflate(i, 1ull << 30), cases[i].content);
        }
    }
}

TEST(Zip, CrcMatchesTheStandardCheckValue) {
    EXPECT_EQ(crc32Of("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32Of(""), 0u);
}

}  // namespace
}  // namespace tarnwick::word
