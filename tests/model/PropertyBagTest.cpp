/*
 * Checks PropertyBag, a list of named, typed values (text, Boolean, int32, byte block) kept in
 * write order. Values are read back only by exact name and matching type. The encoded layout is
 * pinned byte for byte. fromContents returns a result whose ok(), bag and error are tested
 * together, and a failed read carries no bag and a specific BagErrorCode. The ByteArrayFile tests
 * cover the length header that encodeByteArrayFile puts before a bag and decodeByteArrayFile
 * strips off. The fixture test runs both readers over files on disk.
 */
#include "model/PropertyBag.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>

#include "support/TempFolder.h"

namespace tarnwick {
namespace {

// Truncates each int to a byte, so tables can mix character literals and numbers.
ByteBlock bytes(std::initializer_list<int> list) {
    ByteBlock b;
    for (int v : list) b.push_back(static_cast<uint8_t>(v));
    return b;
}

// One value of each type, covering empty text, empty bytes, the int32 extremes and text with
// non-ASCII, non-BMP and control characters: nine values in all.
PropertyBag sampleBag() {
    PropertyBag bag;
    bag.writeText("Text", u"Grüße \U0001F600 \r\n\t end");
    bag.writeText("Empty", u"");
    bag.writeBoolean("True", true);
    bag.writeBoolean("False", false);
    bag.writeInt32("Min", std::numeric_limits<int32_t>::min());
    bag.writeInt32("Max", std::numeric_limits<int32_t>::max());
    bag.writeInt32("Minus1", -1);
    // Contains zero bytes and 255, so the reader must treat the block as length-prefixed raw data,
    // not as text.
    bag.writeBytes("Block", bytes({0, 255, 0x54, 0x57, 0x50, 0x42, 0}));
    bag.writeBytes("NoBytes", {});
    return bag;
}

TEST(PropertyBag, EveryTypeComesBackUnderItsName) {
    const auto read = PropertyBag::fromContents(sampleBag().Contents());
    ASSERT_TRUE(read.ok()) << read.error.describe();
    const PropertyBag& bag = *read.bag;
    EXPECT_EQ(bag.readText("Text"), u"Grüße \U0001F600 \r\n\t end");
    EXPECT_EQ(bag.readText("Empty"), u"");
    EXPECT_EQ(bag.readBoolean("True"), true);
    EXPECT_EQ(bag.readBoolean("False"), false);
    EXPECT_EQ(bag.readInt32("Min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(bag.readInt32("Max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(bag.readInt32("Minus1"), -1);
    ASSERT_NE(bag.readBytes("Block"), nullptr);
    EXPECT_EQ(*bag.readBytes("Block"), bytes({0, 255, 0x54, 0x57, 0x50, 0x42, 0}));
    ASSERT_NE(bag.readBytes("NoBytes"), nullptr);
    EXPECT_TRUE(bag.readBytes("NoBytes")->empty());
    // Order of the input is kept.
    ASSERT_EQ(bag.size(), 9u);
    EXPECT_EQ(bag.properties().front().name, "Text");
    EXPECT_EQ(bag.properties().back().name, "NoBytes");
}

TEST(PropertyBag, NamesAreExactAndTypesAreChecked) {
    const PropertyBag bag = sampleBag();
    EXPECT_EQ(bag.ReadProperty("text"), nullptr);  // exact name, case included
    EXPECT_EQ(bag.ReadProperty("Missing"), nullptr);
    // A name present under another type reads as nullopt or nullptr, never as a converted value.
    EXPECT_EQ(bag.readBoolean("Text"), std::nullopt);
    EXPECT_EQ(bag.readText("True"), std::nullopt);
    EXPECT_EQ(bag.readInt32("Block"), std::nullopt);
    EXPECT_EQ(bag.readBytes("Min"), nullptr);
}

// A second write to an existing name replaces both value and type in place: the size stays 2 and
// "Count" stays first.
TEST(PropertyBag, RewritingANameKeepsItsPlace) {
    PropertyBag bag;
    bag.writeInt32("Count", 1);
    bag.writeText("Name", u"a");
    bag.writeText("Count", u"two");
    ASSERT_EQ(bag.size(), 2u);
    EXPECT_EQ(bag.properties()[0].name, "Count");
    EXPECT_EQ(bag.readText("Count"), u"two");
}

// The layout is a stored file format: a change must be deliberate.
TEST(PropertyBag, EncodingIsStable) {
    PropertyBag bag;
    bag.writeBoolean("B", true);
    bag.writeInt32("I", -2);
    bag.writeText("T", u"é");
    bag.writeBytes("Y", bytes({7}));
    // Per its own comments, the table has a header, then per value a type tag, a length-prefixed
    // name and the value. Numbers are little-endian (-2 is FE FF FF FF), and a text's prefix
    // counts UTF-8 bytes (é is two).
    const ByteBlock expected = bytes({'T', 'W', 'P', 'B', 1, 0,   4,    0,    0,    0,     // header, 4 values
                                      2,   1,   0,   0,   0, 'B', 1,                       // Boolean
                                      3,   1,   0,   0,   0, 'I', 0xFE, 0xFF, 0xFF, 0xFF,  // int32
                                      1,   1,   0,   0,   0, 'T', 2,    0,    0,    0,    0xC3, 0xA9,  // text, UTF-8
                                      4,   1,   0,   0,   0, 'Y', 1,    0,    0,    0,    7});         // bytes
    EXPECT_EQ(bag.Contents(), expected);
    // An empty bag is the header alone, with a count of zero.
    EXPECT_EQ(PropertyBag().Contents(), bytes({'T', 'W', 'P', 'B', 1, 0, 0, 0, 0, 0}));
}

// A test label, the input bytes and the code the reader must report for them.
struct DamagedCase {
    const char* name;
    ByteBlock input;
    BagErrorCode expected;
};

class PropertyBagDamaged : public ::testing::TestWithParam<DamagedCase> {};

// Each input must fail with no bag, the expected code, and a description marked as damaged data.
TEST_P(PropertyBagDamaged, IsRefusedWithTheRightError) {
    const auto read = PropertyBag::fromContents(GetParam().input);
    EXPECT_FALSE(read.ok());
    EXPECT_FALSE(read.bag.has_value());
    EXPECT_EQ(read.error.code, GetParam().expected) << read.error.describe();
    EXPECT_NE(read.error.describe().find("Damaged data"), std::string::npos);
}

// One Boolean "A" = true is: header(count 1) 02 01000000 'A' 01
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyBagDamaged,
    ::testing::Values(
        DamagedCase{"empty", {}, BagErrorCode::Truncated},
        DamagedCase{"short_header", bytes({'T', 'W', 'P'}), BagErrorCode::Truncated},
        DamagedCase{"not_a_bag", bytes({'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0}), BagErrorCode::BadMagic},
        DamagedCase{"later_version", bytes({'T', 'W', 'P', 'B', 2, 0, 0, 0, 0, 0}), BagErrorCode::UnsupportedVersion},
        DamagedCase{"reserved_byte_set", bytes({'T', 'W', 'P', 'B', 1, 1, 0, 0, 0, 0}),
                    BagErrorCode::UnsupportedVersion},
        DamagedCase{"huge_count", bytes({'T', 'W', 'P', 'B', 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 1, 0, 0, 0, 'A', 1}),
                    BagErrorCode::BadLength},
        DamagedCase{"count_beyond_values", bytes({'T', 'W', 'P', 'B', 1, 0, 2, 0, 0, 0, 2, 1, 0, 0, 0, 'A', 1}),
                    BagErrorCode::BadLength},
        DamagedCase{"type_tag_zero", bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 'A', 1}),
                    BagErrorCode::UnknownType},
        DamagedCase{"type_tag_five", bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 5, 1, 0, 0, 0, 'A', 1}),
                    BagErrorCode::UnknownType},
        DamagedCase{"name_length_huge",
                    bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 1}),
                    BagErrorCode::BadLength},
        DamagedCase{"text_length_beyond_end",
                    bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 'A', 9, 0, 0, 0, 'x'}),
                    BagErrorCode::BadLength},
        DamagedCase{"bytes_length_huge",
                    bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 4, 1, 0, 0, 0, 'A', 0xFF, 0xFF, 0xFF, 0x7F, 0}),
                    BagErrorCode::BadLength},
        DamagedCase{"int_cut_short", bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 3, 1, 0, 0, 0, 'A', 1, 2}),
                    BagErrorCode::Truncated},
        DamagedCase{"text_not_utf8",
                    bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 'A', 1, 0, 0, 0, 0xFF}),
                    BagErrorCode::BadUtf8},
        DamagedCase{"name_not_utf8", bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0, 0xC3, 1}),
                    BagErrorCode::BadUtf8},
        DamagedCase{"boolean_two", bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0, 'A', 2}),
                    BagErrorCode::BadBoolean},
        DamagedCase{"duplicate_name",
                    bytes({'T', 'W', 'P', 'B', 1, 0, 2, 0, 0, 0, 2, 1, 0, 0, 0, 'A', 1, 2, 1, 0, 0, 0, 'A', 0}),
                    BagErrorCode::DuplicateName},
        DamagedCase{"trailing_byte", bytes({'T', 'W', 'P', 'B', 1, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0, 'A', 1, 0}),
                    BagErrorCode::TrailingBytes}),
    [](const auto& info) { return std::string(info.param.name); });

// A row's record is checked for a repeated name by looking back, a project's
// many names by hashing: both find it, first or last.
TEST(PropertyBag, ARepeatedNameIsFoundInSmallAndLargeBags) {
    // Small and large counts, each with the repeat at the second name and at the last.
    for (const uint32_t names : {2u, 32u, 33u, 500u}) {
        for (const bool last : {false, true}) {
            ByteBlock in = {'T', 'W', 'P', 'B', 1, 0};
            // Writes the value count as four little-endian bytes.
            for (int i = 0; i < 4; ++i) in.push_back(static_cast<uint8_t>((names >> (8 * i)) & 0xFF));
            for (uint32_t n = 0; n < names; ++n) {
                // Booleans named "0000", "0001" ...; one of them repeats the name before it.
                const uint32_t shown = (last ? n + 1 == names : n == 1) ? n - 1 : n;
                char name[5];
                std::snprintf(name, sizeof name, "%04u", shown);
                // Boolean tag 2, then a name length of 4.
                in.insert(in.end(), {2, 4, 0, 0, 0});
                in.insert(in.end(), name, name + 4);
                in.push_back(1);
            }
            const auto read = PropertyBag::fromContents(in);
            EXPECT_EQ(read.error.code, BagErrorCode::DuplicateName) << names << (last ? " last" : " second");
        }
    }
}

TEST(PropertyBag, EveryTruncationAndEveryFlippedByteIsHandled) {
    const ByteBlock good = sampleBag().Contents();
    // Every proper prefix, from 0 bytes up, must be refused.
    for (size_t n = 0; n < good.size(); ++n) {
        const auto read = PropertyBag::fromContents(std::span(good.data(), n));
        EXPECT_FALSE(read.ok()) << "prefix of " << n << " bytes";
    }
    // A flipped byte may still form a valid bag (a changed letter of a
    // text); it must never crash or read out of bounds.
    for (size_t i = 0; i < good.size(); ++i) {
        ByteBlock damaged = good;
        // Inverts every bit of one byte, for each position in turn.
        damaged[i] ^= 0xFF;
        const auto read = PropertyBag::fromContents(damaged);
        if (read.ok()) {
            // A bag that still parses must re-encode to the input's length, so the reader used
            // exactly the given bytes.
            EXPECT_EQ(read.bag->Contents().size(), damaged.size());
        }
    }
}

TEST(ByteArrayFile, RoundTripIgnoresBytesAfterTheBlock) {
    const ByteBlock block = sampleBag().Contents();
    ByteBlock file = encodeByteArrayFile(block);
    ASSERT_EQ(file.size(), kByteArrayHeaderSize + block.size());
    // The header is 1, 0, then the block length; the expected bytes assume the sample is shorter
    // than 65536 bytes.
    EXPECT_EQ(
        ByteBlock(file.begin(), file.begin() + kByteArrayHeaderSize),
        bytes({1, 0, static_cast<int>(block.size() & 0xFF), static_cast<int>(block.size() >> 8), 0, 0, 0, 0, 0, 0}));
    // A shorter project written over a longer one leaves old bytes behind.
    file.insert(file.end(), {0xDE, 0xAD});
    // The decoder returns only as many bytes as the header states, so the two extra bytes are
    // dropped.
    const auto read = decodeByteArrayFile(file);
    ASSERT_TRUE(read.ok()) << read.error.describe();
    EXPECT_TRUE(std::equal(read.block.begin(), read.block.end(), block.begin(), block.end()));
    EXPECT_TRUE(PropertyBag::fromContents(read.block).ok());
}

TEST(ByteArrayFile, DamagedHeadersAreErrors) {
    // Empty and four-byte inputs are shorter than the header.
    EXPECT_EQ(decodeByteArrayFile({}).error.code, BagErrorCode::Truncated);
    EXPECT_EQ(decodeByteArrayFile(bytes({1, 0, 5, 0})).error.code, BagErrorCode::Truncated);
    // A first byte other than 1 is not a byte-array file.
    EXPECT_EQ(decodeByteArrayFile(bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0})).error.code, BagErrorCode::NotByteArray);
    // The header claims 5 bytes but only one follows.
    EXPECT_EQ(decodeByteArrayFile(bytes({1, 0, 5, 0, 0, 0, 0, 0, 0, 0, 'a'})).error.code, BagErrorCode::BadLength);
    EXPECT_EQ(decodeByteArrayFile(bytes({1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})).error.code,
              BagErrorCode::BadLength);
    // A header stating length zero is valid and gives an empty block.
    EXPECT_TRUE(decodeByteArrayFile(bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0})).ok());
}

// Inputs the fuzzer found or that were built to probe the reader: files
// named good-* must read, bad-* must be refused, and none may crash.
TEST(PropertyBagFixtures, ReadWithoutCrashing) {
    const std::filesystem::path folder = std::filesystem::path(TARNWICK_FIXTURES_DIR) / "propertybag";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(folder)) {
        const std::string data = testing::readFile(f.path());
        const std::span<const uint8_t> in(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        const auto bag = PropertyBag::fromContents(in);
        const auto file = decodeByteArrayFile(in);
        // Bags stand alone (.bag) or behind the project-file header (.mfs).
        const bool readable = bag.ok() || (file.ok() && PropertyBag::fromContents(file.block).ok());
        const std::string name = f.path().filename().string();
        // Files with other prefixes only have to be read without crashing.
        if (name.starts_with("good-")) {
            EXPECT_TRUE(readable) << name << ": " << bag.error.describe();
        } else if (name.starts_with("bad-")) {
            EXPECT_FALSE(readable) << name;
        }
        ++files;
    }
    // Requires at least one fixture, so an empty folder cannot pass.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tarnwick
