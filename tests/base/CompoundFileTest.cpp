// The compound file: what is written reads back entry for entry, and bytes
// that are not a whole compound file are an error value, never a throw.
#include "base/CompoundFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

// Builds deterministic test bytes from the index and seed, so every value of 0 to 255 shows up and
// two seeds give different contents; for example size 3 with seed 1 gives 7, 138 and 13, since
// 2*131+7 is 269 and 269 & 0xFF is 13.
std::string filler(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    return s;
}

const std::string kDataSpaces =
    "\x06"
    "DataSpaces";

TEST(CompoundFile, KeepsStoragesStreamsAndSizes) {
    // The entries mix storages, a stream nested two storages deep, a large stream, one of 4096
    // bytes, an empty stream and an empty storage, so both small and large streams and both empty
    // cases go through the writer and back.
    const std::vector<CompoundEntry> entries = {
        {{kDataSpaces}, true, {}},
        {{kDataSpaces, "Nested"}, true, {}},
        {{kDataSpaces, "Nested", "Small"}, false, "tiny"},
        {{"Big"}, false, filler(100000, 1)},
        {{"AtTheMiniStreamLimit"}, false, filler(4096, 2)},
        {{"Empty"}, false, ""},
        {{"EmptyStorage"}, true, {}},
    };
    std::string bytes;
    // writeCompoundFile returns an error value that is false on success, and it fills bytes.
    ASSERT_FALSE(writeCompoundFile(entries, bytes));
    std::vector<CompoundEntry> back;
    const auto err = readCompoundFile(bytes, back);
    ASSERT_FALSE(err) << err->description;
    ASSERT_EQ(back.size(), entries.size());
    for (const auto& e : entries) {
        // Entries are matched by their whole path and not by position, so the reader may return
        // them in its own order.
        const CompoundEntry* b = findCompoundEntry(back, e.path);
        ASSERT_NE(b, nullptr) << e.path.back();
        EXPECT_EQ(b->storage, e.storage) << e.path.back();
        // EXPECT_TRUE with == is used instead of EXPECT_EQ, so a mismatch on the 100000-byte
        // stream does not print both contents.
        EXPECT_TRUE(b->data == e.data) << e.path.back();
    }
    std::string again;
    ASSERT_FALSE(writeCompoundFile(entries, again));
    // Writing the same entries a second time must give identical bytes, so the output depends only
    // on the entries.
    EXPECT_TRUE(again == bytes) << "the same entries make different files";
}

TEST(CompoundFile, ParentsMayBeLeftImplicit) {
    std::string bytes;
    // Only the stream is given; the reader must still report Outer, and the test asserts that it
    // comes back marked as a storage.
    ASSERT_FALSE(writeCompoundFile({{{"Outer", "Inner", "Stream"}, false, "x"}}, bytes));
    std::vector<CompoundEntry> back;
    ASSERT_FALSE(readCompoundFile(bytes, back));
    ASSERT_NE(findCompoundEntry(back, {"Outer"}), nullptr);
    EXPECT_TRUE(findCompoundEntry(back, {"Outer"})->storage);
    ASSERT_NE(findCompoundEntry(back, {"Outer", "Inner", "Stream"}), nullptr);
    EXPECT_EQ(findCompoundEntry(back, {"Outer", "Inner", "Stream"})->data, "x");
}

TEST(CompoundFile, FindsAnEntryByItsWholePath) {
    const std::vector<CompoundEntry> entries = {
        {{"Book"}, true, {}}, {{"Book", "Workbook"}, false, "nested"}, {{"Workbook"}, false, "top"}};
    ASSERT_NE(findCompoundEntry(entries, {"Workbook"}), nullptr);
    EXPECT_EQ(findCompoundEntry(entries, {"Workbook"})->data, "top");
    ASSERT_NE(findCompoundEntry(entries, {"Book", "Workbook"}), nullptr);
    EXPECT_EQ(findCompoundEntry(entries, {"Book", "Workbook"})->data, "nested");
    EXPECT_EQ(findCompoundEntry(entries, {"Book", "Missing"}), nullptr);
    // An empty path matches nothing and is not taken as the root.
    EXPECT_EQ(findCompoundEntry(entries, {}), nullptr);
}

TEST(CompoundFile, DamagedBytesAreAnErrorValue) {
    std::string valid;
    ASSERT_FALSE(writeCompoundFile({{{"Big"}, false, filler(20000, 3)}}, valid));
    // The eight signature bytes alone, or followed by filler, must still be rejected, so the
    // reader needs more than the signature before it accepts a file.
    const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    for (const std::string& bytes : {std::string(), std::string("PK\x03\x04"), signature, signature + filler(3000, 5),
                                     valid.substr(0, valid.size() / 2)}) {
        // The output vector starts with a stale entry, which checks that a failed read clears it
        // and does not leave partial results.
        std::vector<CompoundEntry> entries{{{"stale"}, false, "x"}};
        const auto err = readCompoundFile(bytes, entries);
        ASSERT_TRUE(err) << bytes.size() << " bytes read as a compound file";
        EXPECT_EQ(err->kind, CompoundError::Kind::Damaged);
        EXPECT_FALSE(err->description.empty());
        EXPECT_TRUE(entries.empty()) << "entries left behind by a failed read";
    }
}

}  // namespace
}  // namespace tarnwick
