// SHA-256 against the published test vectors, at the lengths where the
// padding takes one block or two, on the portable block function and on the
// processor's SHA extensions (where this machine has them); the two must
// agree at every length around the block edges and for data not aligned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "word/crypto/Digest.h"

namespace tarnwick::word::crypto {
namespace {

struct Engine {
    const char* name;
    detail::Sha256Blocks blocks;
};

std::vector<Engine> engines() {
    std::vector<Engine> out{{"portable", &detail::sha256BlocksPortable}};
    if (detail::Sha256Blocks fast = detail::sha256BlocksAccelerated()) out.push_back({"SHA extensions", fast});
    return out;
}

TEST(Sha256, MatchesThePublishedVectors) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
         "rstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) EXPECT_EQ(sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
    for (const Engine& e : engines())
        for (const Case& c : cases)
            EXPECT_EQ(detail::sha256Hex(c.input, e.blocks), c.digest) << e.name << ", " << c.input.size() << " bytes";
}

TEST(Sha256, TheProcessorsExtensionsAgreeWithThePortableFunction) {
    const detail::Sha256Blocks fast = detail::sha256BlocksAccelerated();
    if (!fast) GTEST_SKIP() << "this processor has no SHA extensions";
    // Every byte value, at every length up to five blocks, read from an odd address.
    std::string bytes(1 + 5 * 64, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 167 + 13) & 0xFF);
    const std::string_view unaligned = std::string_view(bytes).substr(1);
    for (size_t n = 0; n <= unaligned.size(); ++n)
        ASSERT_EQ(detail::sha256Hex(unaligned.substr(0, n), fast),
                  detail::sha256Hex(unaligned.substr(0, n), &detail::sha256BlocksPortable))
            << n << " bytes";
}

}  // namespace
}  // namespace tarnwick::word::crypto
