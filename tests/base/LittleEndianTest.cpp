/*
 * Checks the little-endian helpers: the append functions write the least significant byte first
 * and the read functions decode from a byte offset, for byte vectors and for char strings alike.
 * LeReader reads sequentially and refuses a read that would pass the end.
 */
#include "base/LittleEndian.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

TEST(LittleEndian, WritesAndReadsLowestByteFirst) {
    std::vector<uint8_t> bytes;
    appendLe16(bytes, 0x0809);
    appendLe32(bytes, 0xE011CFD0u);
    appendLe64(bytes, 0x8000000000000001ull);
    // 0x0809 is written as 09 08, and the 64-bit value as 01, then six zeros, then 80.
    ASSERT_EQ(bytes, (std::vector<uint8_t>{0x09, 0x08, 0xD0, 0xCF, 0x11, 0xE0, 1, 0, 0, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(readLe16(bytes, 0), 0x0809);
    EXPECT_EQ(readLe32(bytes, 2), 0xE011CFD0u);
    // Offsets 0, 2 and 6 are where the three appends began.
    EXPECT_EQ(readLe64(bytes, 6), 0x8000000000000001ull);
    // Bytes held as char are signed here: the high ones must not spread their sign.
    const std::string chars(bytes.begin(), bytes.end());
    EXPECT_EQ(readLe32(chars, 2), 0xE011CFD0u);
    EXPECT_EQ(readLe64(chars, 6), 0x8000000000000001ull);
}

TEST(LittleEndian, TheReaderRefusesToReadPastTheEnd) {
    const std::vector<uint8_t> bytes{0x34, 0x12, 0xAA, 'h', 'i'};
    LeReader r(bytes);
    uint16_t u16 = 0;
    uint32_t u32 = 0xFFFF;
    ASSERT_TRUE(r.read(u16));
    EXPECT_EQ(u16, 0x1234);
    // Only three bytes are left, so the 4-byte read fails, and the reader position must not move.
    EXPECT_FALSE(r.read(u32));
    EXPECT_EQ(r.remaining(), 3u) << "a failed read took bytes";
    uint8_t u8 = 0;
    ASSERT_TRUE(r.read(u8));
    EXPECT_EQ(u8, 0xAA);
    std::string text;
    // A failed bytes() call likewise takes nothing, so the next call of 2 still returns "hi".
    EXPECT_FALSE(r.bytes(3, text));
    ASSERT_TRUE(r.bytes(2, text));
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(r.remaining(), 0u);
}

}  // namespace
}  // namespace tarnwick
