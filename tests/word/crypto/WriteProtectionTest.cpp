// The write reservation's password hash: Word's legacy key, the SHA family
// with salt and spin count, both attribute families, checked against
// published vectors, an independent Python computation and Word-made files.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>

#include "base/Utf.h"
#include "support/TempFolder.h"
#include "word/crypto/CryptoTestSupport.h"
#include "word/crypto/OfficeCrypto.h"
#include "word/crypto/WriteProtection.h"

namespace tarnwick::word::crypto {
namespace {

using testing::readFile;
using testing::TempFolder;

using namespace test;

// The salt shared by the published vectors, by kLegacyExample and kIsoExample, and by the
// ElementForms cases.
const char* kSalt0To15 = "AAECAwQFBgcICQoLDA0ODw==";

// A settings part with the element, namespaces as Word writes them.
struct Element {
    pugi::xml_document doc;
    pugi::xml_node node;
    // node points into doc, so an Element must outlive every use of its node.
    explicit Element(const std::string& attributes) {
        std::string xml =
            "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
            "<w:writeProtection " +
            attributes + "/></w:settings>";
        EXPECT_TRUE(doc.load_string(xml.c_str()));
        node = doc.child("w:settings").child("w:writeProtection");
    }
};

// The legacy family: cryptAlgorithmSid selects the digest. In the tables below, 3 is paired with
// MD5, 4 with SHA-1, 12 with SHA-256, 13 with SHA-384 and 14 with SHA-512.
std::string legacyAttributes(int sid, int spin, const std::string& salt, const std::string& hash) {
    return "w:cryptProviderType=\"rsaAES\" w:cryptAlgorithmClass=\"hash\" w:cryptAlgorithmType=\"typeAny\" "
           "w:cryptAlgorithmSid=\"" +
           std::to_string(sid) + "\" w:cryptSpinCount=\"" + std::to_string(spin) + "\" w:hash=\"" + hash +
           "\" w:salt=\"" + salt + "\"";
}

// The ISO family names its digest as a string, such as "SHA-512".
std::string isoAttributes(const std::string& algorithm, int spin, const std::string& salt, const std::string& hash) {
    return "w:algorithmName=\"" + algorithm + "\" w:hashValue=\"" + hash + "\" w:saltValue=\"" + salt +
           "\" w:spinCount=\"" + std::to_string(spin) + "\"";
}

// ---------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    std::u16string password;
    std::uint32_t key;
};

class LegacyKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(LegacyKey, MatchesTheKnownValue) {
    EXPECT_EQ(legacyPasswordKey(GetParam().password), GetParam().key);
}

// The empty password gives key 0.
INSTANTIATE_TEST_SUITE_P(Vectors, LegacyKey,
                         ::testing::Values(KeyCase{"Example", u"Example", 0x64CEED7Eu},
                                           KeyCase{"Digits", u"34579", 0x0005CB00u}, KeyCase{"Empty", u"", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LegacyKeyRules, OnlyTheFirstFifteenUnitsCount) {
    EXPECT_EQ(legacyPasswordKey(u"0123456789abcdeXYZ"), legacyPasswordKey(u"0123456789abcde"));
    // The fifteenth unit still counts, so exactly fifteen are used.
    EXPECT_NE(legacyPasswordKey(u"0123456789abcd"), legacyPasswordKey(u"0123456789abcde"));
}

TEST(LegacyKeyRules, AUnitWithAZeroLowByteUsesItsHighByte) {
    // U+0100 has low byte 0 and high byte 1; U+0001 gives byte 1 directly.
    EXPECT_EQ(legacyPasswordKey(u"a\u0100"), legacyPasswordKey(u"a\u0001"));
    // U+0141 has low byte 0x41 ('A').
    EXPECT_EQ(legacyPasswordKey(u"\u0141b"), legacyPasswordKey(u"Ab"));
}

// ---------------------------------------------------------------------------
// Published hashes for "Example" with salt 00 01 .. 0F.

struct VectorCase {
    const char* name;
    std::string attributes;
};

class PublishedVector : public ::testing::TestWithParam<VectorCase> {};

// A case-changed password, an unrelated one and the empty one must all be refused.
TEST_P(PublishedVector, OnlyTheRightPasswordMatches) {
    Element e(GetParam().attributes);
    EXPECT_TRUE(writePasswordMatches(e.node, u"Example"));
    EXPECT_FALSE(writePasswordMatches(e.node, u"example"));
    EXPECT_FALSE(writePasswordMatches(e.node, u"qvz"));
    EXPECT_FALSE(writePasswordMatches(e.node, u""));
}

// The same password and salt in three forms: legacy SHA-512, legacy SHA-1 and ISO SHA-512.
INSTANTIATE_TEST_SUITE_P(
    Vectors, PublishedVector,
    ::testing::Values(
        VectorCase{"LegacySha512",
                   legacyAttributes(
                       14, 100000, kSalt0To15,
                       "zSViQTZZkgb6lsOMrmMptQGwJQFzgT20w2v9BTDj/fEq0fzZU/xgF9/oXKRxzRAF1Ce9k7x77MgJpsvdFf0eCA==")},
        VectorCase{"LegacySha1", legacyAttributes(4, 50000, kSalt0To15, "7I594rsDcFx4kwOqG0GOTlRnrr8=")},
        VectorCase{
            "IsoSha512",
            isoAttributes("SHA-512", 100000, kSalt0To15,
                          "LpV7cvgf4KtLqmWqIlrFPqowX/Sy4vyKJ6QssAWIYfEdFn1amp/ti6gx/+7HkW9hWDBLEZPqYm0zI+eDWnmQrg==")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The same procedure computed independently with Python's hashlib, for the
// other digests and spin counts.

struct HashCase {
    const char* name;
    bool legacy;
    // This name is passed to writeProtectionHash, and pythonName to hashlib.
    const char* opensslName;
    const char* pythonName;
    int sid;              // legacy attribute value
    const char* isoName;  // ISO attribute value
    std::uint32_t spin;
    const char* password;  // UTF-8; the legacy cases use "Example", whose key is published
};

class IndependentHash : public ::testing::TestWithParam<HashCase> {};

// The script reads five newline-separated fields from stdin. split('\n', 4) keeps any newline
// inside the password. It hashes salt plus data, then for each round i hashes the previous digest
// followed by i as four little-endian bytes, and writes the base64 result to argv[1].
std::string pythonHash(const HashCase& c, const std::string& saltBase64) {
    // Legacy: the published key of "Example" (0x64CEED7E), low byte first.
    static const char* kScript = R"(import base64, hashlib, sys
legacy, name, spin, salt, password = sys.stdin.buffer.read().decode('utf-8').split('\n', 4)
data = ('7EEDCE64' if legacy == '1' else password).encode('utf-16-le')
h = hashlib.new(name, base64.b64decode(salt) + data).digest()
for i in range(int(spin)):
    h = hashlib.new(name, h + i.to_bytes(4, 'little')).digest()
open(sys.argv[1], 'w').write(base64.b64encode(h).decode())
)";
    TempFolder dir;
    auto out = dir.path() / "hash.txt";
    // The field order must match the script's split: legacy flag, hashlib name, spin count, salt,
    // password.
    std::string input = std::string(c.legacy ? "1" : "0") + "\n" + c.pythonName + "\n" + std::to_string(c.spin) + "\n" +
                        saltBase64 + "\n" + c.password;
    // An empty result means Python failed; ASSERT_FALSE at 812 stops the test then.
    if (runPython(kScript, {out.string()}, input) != 0) return {};
    return readFile(out);
}

TEST_P(IndependentHash, AgreesWithHashlibAndVerifies) {
    if (!pythonHasModules({"hashlib"})) GTEST_SKIP() << "python3 is not installed";
    const HashCase& c = GetParam();
    const std::string salt = "q83vASNFZ4mrze8BI0VniQ==";
    std::string expected = pythonHash(c, salt);
    ASSERT_FALSE(expected.empty());
    std::u16string password = text::u16(c.password);
    // Python gets the base64 salt and writeProtectionHash gets these raw bytes. The comparison at
    // 815 holds only if both stand for the same salt.
    std::string saltBytes = "\xAB\xCD\xEF\x01\x23\x45\x67\x89\xAB\xCD\xEF\x01\x23\x45\x67\x89";
    EXPECT_EQ(writeProtectionHash(password, c.legacy, c.opensslName, saltBytes, c.spin), expected);

    // The computed hash is written into the right attribute family, so the same value is also
    // checked through writePasswordMatches.
    Element e(c.legacy ? legacyAttributes(c.sid, static_cast<int>(c.spin), salt, expected)
                       : isoAttributes(c.isoName, static_cast<int>(c.spin), salt, expected));
    EXPECT_TRUE(writePasswordMatches(e.node, password));
    EXPECT_FALSE(writePasswordMatches(e.node, password + u"1"));
}

// Spin counts range from 0 (LegacyNoSpin, only the first hash) to 1000. The last ISO case exceeds
// fifteen units, a limit that applies only to the legacy key.
INSTANTIATE_TEST_SUITE_P(
    Table, IndependentHash,
    ::testing::Values(HashCase{"LegacySha256", true, "SHA2-256", "sha256", 12, "", 1000, "Example"},
                      HashCase{"LegacySha384", true, "SHA2-384", "sha384", 13, "", 7, "Example"},
                      HashCase{"LegacyMd5", true, "MD5", "md5", 3, "", 3, "Example"},
                      HashCase{"LegacyNoSpin", true, "SHA2-512", "sha512", 14, "", 0, "Example"},
                      HashCase{"IsoSha1", false, "SHA1", "sha1", 0, "SHA-1", 500, "Kennwort"},
                      HashCase{"IsoSha256", false, "SHA2-256", "sha256", 0, "SHA-256", 1, "x"},
                      HashCase{"IsoSha384", false, "SHA2-384", "sha384", 0, "SHA-384", 20, "Zwölf Boxkämpfer"},
                      HashCase{"IsoSha512LongUnicode", false, "SHA2-512", "sha512", 0, "SHA-512", 100,
                               "a password longer than fifteen units, 密码 \xF0\x9F\x94\x91"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

const std::string kLegacyExample = legacyAttributes(4, 50000, kSalt0To15, "7I594rsDcFx4kwOqG0GOTlRnrr8=");
// kLegacyExample and kIsoExample are verifying forms of the published "Example" vectors, used
// where a case needs one valid family.
const std::string kIsoExample =
    isoAttributes("SHA-512", 100000, kSalt0To15,
                  "LpV7cvgf4KtLqmWqIlrFPqowX/Sy4vyKJ6QssAWIYfEdFn1amp/ti6gx/+7HkW9hWDBLEZPqYm0zI+eDWnmQrg==");

struct ElementCase {
    const char* name;
    std::string attributes;
    bool matchesExample;
};

class ElementForms : public ::testing::TestWithParam<ElementCase> {};

TEST_P(ElementForms, DecidesAsWordDoes) {
    Element e(GetParam().attributes);
    EXPECT_EQ(writePasswordMatches(e.node, u"Example"), GetParam().matchesExample);
}

// matchesExample true means no password is required or "Example" is accepted. False means the
// element stays locked for "Example".
INSTANTIATE_TEST_SUITE_P(
    Table, ElementForms,
    ::testing::Values(
        // Only a recommendation, or nothing: no password is asked for.
        ElementCase{"RecommendedOnly", "w:recommended=\"1\"", true}, ElementCase{"NoAttributes", "", true},
        // Both families: Word reads the legacy one.
        ElementCase{"BothLegacyRight",
                    kLegacyExample + " w:algorithmName=\"SHA-512\" w:hashValue=\"AAAA\" "
                                     "w:saltValue=\"AAAA\" w:spinCount=\"1\"",
                    true},
        ElementCase{"BothLegacyWrong",
                    legacyAttributes(4, 50000, kSalt0To15, "AAAAAAAAAAAAAAAAAAAAAAAAAAA=") + " " + kIsoExample, false},
        // A hash that cannot be checked keeps the document read-only.
        ElementCase{"UnknownSid", legacyAttributes(1, 50000, kSalt0To15, "7I594rsDcFx4kwOqG0GOTlRnrr8="), false},
        ElementCase{"UnknownIsoName", isoAttributes("SHA-999", 1, kSalt0To15, "AAAA"), false},
        ElementCase{"SpinBeyondLimit", legacyAttributes(4, 10000001, kSalt0To15, "7I594rsDcFx4kwOqG0GOTlRnrr8="),
                    false},
        ElementCase{"SpinNotANumber",
                    "w:cryptAlgorithmSid=\"4\" w:cryptSpinCount=\"many\" w:hash=\"7I594rsDcFx4kwOqG0GOTlRnrr8=\" "
                    "w:salt=\"AAECAwQFBgcICQoLDA0ODw==\"",
                    false},
        ElementCase{"HashNotBase64", legacyAttributes(4, 50000, kSalt0To15, "7I59*rsDcFx4kwOqG0GOTlRnrr8="), false},
        ElementCase{"OtherPrefix",
                    "xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" " +
                        std::string("v:cryptAlgorithmSid=\"4\" v:cryptSpinCount=\"50000\" "
                                    "v:hash=\"7I594rsDcFx4kwOqG0GOTlRnrr8=\" v:salt=\"") +
                        kSalt0To15 + "\"",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Word-made settings parts of the corpus.

std::string settingsOf(const std::string& corpusFile) {
    // Python's zipfile extracts the settings part to argv[2]. On failure the function returns an
    // empty string, which load_string rejects at the ASSERT.
    static const char* kScript = R"(import sys, zipfile
open(sys.argv[2], 'wb').write(zipfile.ZipFile(sys.argv[1]).read('word/settings.xml'))
)";
    TempFolder dir;
    auto out = dir.path() / "settings.xml";
    if (runPython(kScript, {(corpusDir() / corpusFile).string(), out.string()}, "") != 0) return {};
    return readFile(out);
}

TEST(WordMadeFiles, DocumentProtectionHashOfExample) {
    // The same attribute family on documentProtection, written by Word with
    // the password "Example".
    if (corpusDir().empty()) GTEST_SKIP() << "the shared corpus is not available";
    if (!pythonHasModules({"zipfile"})) GTEST_SKIP() << "python3 is not installed";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(settingsOf("docx/apache-poi/bug56076.docx").c_str()));
    pugi::xml_node protection = doc.child("w:settings").child("w:documentProtection");
    ASSERT_TRUE(protection.attribute("w:hash"));
    // writePasswordMatches is used here on documentProtection, not on writeProtection.
    EXPECT_TRUE(writePasswordMatches(protection, u"Example"));
    EXPECT_FALSE(writePasswordMatches(protection, u"qvz"));
}

TEST(WordMadeFiles, RecommendationWithoutHashReservesNothing) {
    if (corpusDir().empty()) GTEST_SKIP() << "the shared corpus is not available";
    if (!pythonHasModules({"zipfile"})) GTEST_SKIP() << "python3 is not installed";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(settingsOf("docx/open-xml-sdk/write_protected.docx").c_str()));
    pugi::xml_node protection = doc.child("w:settings").child("w:writeProtection");
    ASSERT_TRUE(protection);
    // With no hash to compare, even an unrelated password must pass.
    EXPECT_TRUE(writePasswordMatches(protection, u"qvz"));
}

}  // namespace
}  // namespace tarnwick::word::crypto
