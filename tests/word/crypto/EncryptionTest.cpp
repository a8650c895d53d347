// Encrypted packages: documents written by other programs open with their
// password and fail with any other; what we write reads back in our own
// reader and in msoffcrypto-tool; damaged containers fail with a clear error.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/CompoundFile.h"
#include "base/Utf.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/EngineError.h"
#include "word/crypto/CryptoTestSupport.h"
#include "word/crypto/OfficeCrypto.h"

namespace tarnwick::word::crypto {
namespace {

using testing::Compression;
using testing::readFile;
using testing::zipOf;

using namespace test;
namespace fs = std::filesystem;

// A decrypted package must begin with these four bytes of a ZIP archive. The corpus test checks
// this before it trusts anything else in the result.
const std::string kZipMagic = "PK\x03\x04";

// Few rounds keep the tests fast where the round count does not matter.
constexpr std::uint32_t kQuickSpin = 10;

// Runs f and returns the EngineError it throws (number 0 when none).
EngineError errorOf(const std::function<void()>& f) {
    // errorOf catches only EngineError, so any other exception still reaches gtest and fails the
    // test. Number 0 with an empty text stands for "nothing was thrown", which callers can test
    // for.
    try {
        f();
    } catch (const EngineError& e) {
        return e;
    }
    return EngineError(0, "");
}

// The container's entries; a container the test built itself must read.
std::vector<CompoundEntry> readCompound(std::string_view bytes) {
    std::vector<CompoundEntry> entries;
    // A failed read is recorded as a non-fatal failure. The test then goes on with the entries as
    // they stand, so later checks still report what follows from the failure.
    if (auto err = readCompoundFile(bytes, entries)) ADD_FAILURE() << err->description;
    return entries;
}

std::string writeCompound(const std::vector<CompoundEntry>& entries) {
    std::string bytes;
    // Writing fails the same way as reading: a non-fatal failure is recorded and the test
    // continues with whatever is in bytes.
    if (auto err = writeCompoundFile(entries, bytes)) ADD_FAILURE() << err->description;
    return bytes;
}

// The XML of an agile EncryptionInfo stream.
pugi::xml_document encryptionXml(const std::string& container) {
    auto entries = readCompound(container);
    const CompoundEntry* info = findCompoundEntry(entries, {"EncryptionInfo"});
    pugi::xml_document doc;
    // The XML begins after the stream's first eight bytes. A stream that is missing or has no more
    // than eight bytes leaves doc empty, so every child lookup gives a null node and every
    // attribute value reads as "".
    if (info != nullptr && info->data.size() > 8) doc.load_string(info->data.substr(8).c_str());
    return doc;
}

pugi::xml_node passwordKeyNode(const pugi::xml_document& doc) {
    // Descends to the password key encryptor's encryptedKey element. A description without that
    // path gives a null node, and the re-encryption test relies on this to tell whether a document
    // is agile.
    return doc.child("encryption").child("keyEncryptors").child("keyEncryptor").child("p:encryptedKey");
}

// ---------------------------------------------------------------------------

struct SignatureCase {
    const char* name;
    std::string bytes;
    // expected is the result isCompoundFile must give for these bytes.
    bool expected;
};

class CompoundSignature : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(CompoundSignature, RecognisesOnlyTheFullSignature) {
    EXPECT_EQ(isCompoundFile(GetParam().bytes), GetParam().expected);
}

// The cases are the exact signature, the signature followed by more bytes, the signature one byte
// short, a ZIP header, nothing at all, and the last byte changed. Only a complete signature at the
// start may count.
INSTANTIATE_TEST_SUITE_P(
    Table, CompoundSignature,
    ::testing::Values(SignatureCase{"Signature", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), true},
                      SignatureCase{"SignatureAndMore", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", 12), true},
                      SignatureCase{"CutShort", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7), false},
                      SignatureCase{"Zip", "PK\x03\x04 a package", false}, SignatureCase{"Empty", "", false},
                      SignatureCase{"LastByteDiffers", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE0", 8), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Documents of the corpus, written by Office and other programs.

// How far msoffcrypto-tool 5.0.0 can serve as the second reader: it cannot
// make a 256-bit key from a SHA-1 digest, and checks verifiers and HMACs
// only for digests of 32 bytes or more.
enum class Oracle { Verified, DecryptOnly, Unreadable };

struct CorpusCase {
    const char* name;
    const char* file;
    const char* password;  // UTF-8
    // agile selects which branch of EncryptsAgainWithTheSamePasswordAndFreshKeys checks the
    // rewritten EncryptionInfo.
    bool agile;
    Oracle original;     // the file as it is
    Oracle reencrypted;  // the file as we write it again
};

void expectMsoffcryptoReads(const std::string& encrypted, const char* password, Oracle oracle,
                            const std::string& expected) {
    // Unreadable leaves msoffcrypto-tool out entirely. Verified passes true as the third argument
    // and DecryptOnly passes false. GTEST_SKIP returns only from this helper, and both callers
    // call it last, so no other check is lost.
    if (oracle == Oracle::Unreadable) return;
    if (!pythonHasModules({"msoffcrypto"})) GTEST_SKIP() << "msoffcrypto-tool is not installed";
    // The comparison sits inside EXPECT_TRUE so that a mismatch does not print the whole binary
    // packages.
    EXPECT_TRUE(msoffcryptoDecrypt(encrypted, password, oracle == Oracle::Verified) == expected);
}

class CorpusEncrypted : public ::testing::TestWithParam<CorpusCase> {
protected:
    void SetUp() override {
        if (corpusDir().empty()) GTEST_SKIP() << "the shared corpus is not available";
        bytes = readFile(corpusDir() / GetParam().file);
        // The password is converted once to UTF-16 for our reader. msoffcrypto-tool gets the UTF-8
        // form from GetParam.
        password = text::u16(GetParam().password);
    }
    std::string bytes;
    std::u16string password;
};

TEST_P(CorpusEncrypted, OpensWithItsPasswordAsMsoffcryptoDoes) {
    ASSERT_TRUE(isCompoundFile(bytes));
    DecryptedPackage result = decryptPackage(bytes, password);
    ASSERT_EQ(result.packageBytes.substr(0, 4), kZipMagic);
    // The context is what EncryptsAgain… uses to write the document again.
    ASSERT_NE(result.context, nullptr);
    expectMsoffcryptoReads(bytes, GetParam().password, GetParam().original, result.packageBytes);
}

TEST_P(CorpusEncrypted, FailsWithWrongPasswords) {
    // Four wrong passwords: an unrelated word, one unit too many, the last unit missing, and
    // empty. The corpus passwords are all non-empty, so the substr really is one unit shorter.
    std::u16string wrong[] = {u"qvz", password + u"x", password.substr(0, password.size() - 1), u""};
    for (const auto& pw : wrong) {
        EngineError e = errorOf([&] { decryptPackage(bytes, pw); });
        EXPECT_EQ(e.number(), kErrBadPassword) << e.what();
        EXPECT_STREQ(e.what(), "The password is incorrect");
    }
}

TEST_P(CorpusEncrypted, EncryptsAgainWithTheSamePasswordAndFreshKeys) {
    DecryptedPackage opened = decryptPackage(bytes, password);
    // A changed package, as a save after a replacement writes it.
    std::string changed =
        zipOf({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", patternBytes(9000, 7)}}, Compression::Stored);
    // encrypt uses the context kept from the open, so the caller never passes the password again.
    std::string again = opened.context->encrypt(changed);

    ASSERT_TRUE(isCompoundFile(again));
    EXPECT_TRUE(decryptPackage(again, password).packageBytes == changed);
    // Appending one character must make the password wrong for the rewritten file too.
    EXPECT_EQ(errorOf([&] { decryptPackage(again, password + u"!"); }).number(), kErrBadPassword);

    pugi::xml_document doc = encryptionXml(again);
    pugi::xml_node key = passwordKeyNode(doc);
    // Every rewrite is agile, including the rewrite of a standard-encrypted original. A null node
    // here would break the attribute reads that follow.
    ASSERT_TRUE(key) << "the re-encrypted document is not agile";
    if (GetParam().agile) {
        // The password side is the original's (its derivation is reused);
        // the package key and its salt are new.
        pugi::xml_document original = encryptionXml(bytes);
        pugi::xml_node originalKey = passwordKeyNode(original);
        EXPECT_STREQ(key.attribute("saltValue").value(), originalKey.attribute("saltValue").value());
        EXPECT_STREQ(key.attribute("spinCount").value(), originalKey.attribute("spinCount").value());
        EXPECT_STREQ(key.attribute("hashAlgorithm").value(), originalKey.attribute("hashAlgorithm").value());
        EXPECT_STRNE(key.attribute("encryptedKeyValue").value(), originalKey.attribute("encryptedKeyValue").value());
        // keyData's salt belongs to the package key. It must differ from the original's even
        // though the password-side salt at 228 must stay the same.
        EXPECT_STRNE(doc.child("encryption").child("keyData").attribute("saltValue").value(),
                     original.child("encryption").child("keyData").attribute("saltValue").value());
    } else {
        // Standard encryption iterates SHA-1 50 000 times, as agile does
        // with these parameters.
        EXPECT_STREQ(key.attribute("hashAlgorithm").value(), "SHA1");
        // The standard originals give no agile XML to compare with, so the test checks fixed
        // values: SHA1 and 50000 rounds.
        EXPECT_STREQ(key.attribute("spinCount").value(), "50000");
    }

    expectMsoffcryptoReads(again, GetParam().password, GetParam().reencrypted, changed);
}

// The re-encrypted standard files drop to DecryptOnly because the rewrite uses SHA-1, whose
// 20-byte digest is below the 32 bytes that msoffcrypto-tool needs before it checks verifiers and
// HMACs.
INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusEncrypted,
    ::testing::Values(CorpusCase{"AgileSha1Aes256", "docx/apache-poi/bug53475-password-is-pass.docx", "pass", true,
                                 Oracle::Unreadable, Oracle::Unreadable},
                      CorpusCase{"AgileSha1Aes128", "docx/apache-poi/protected_agile.docx", "VelvetSweatshop", true,
                                 Oracle::DecryptOnly, Oracle::DecryptOnly},
                      CorpusCase{"Standard42Word", "docx/apache-poi/bug53475-password-is-solrcell.docx", "solrcell",
                                 false, Oracle::Verified, Oracle::DecryptOnly},
                      CorpusCase{"Standard42Workbook", "sheets/apache-poi/protected_passtika.xlsx", "tika", false,
                                 Oracle::Verified, Oracle::DecryptOnly}),
    [](const auto& info) { return std::string(info.param.name); });

// A corpus file whose password the test does not know. Any guess must fail as an incorrect
// password (kErrBadPassword), not as a damaged file.
TEST(CorpusEncryptedUnknownPassword, FailsAsAWrongPassword) {
    if (corpusDir().empty()) GTEST_SKIP() << "the shared corpus is not available";
    std::string bytes = readFile(corpusDir() / "docx/open-xml-sdk/document_with_password.docx");
    EngineError e = errorOf([&] { decryptPackage(bytes, u"qvz"); });
    EXPECT_EQ(e.number(), kErrBadPassword);
    EXPECT_STREQ(e.what(), "The password is incorrect");
}

TEST(CorpusEncryptedDataSpaces, OursMatchWhatOfficeWrites) {
    if (corpusDir().empty()) GTEST_SKIP() << "the shared corpus is not available";
    // Office's data-space entries are compared byte for byte with those of a file we encrypted
    // ourselves.
    auto office = readCompound(readFile(corpusDir() / "docx/apache-poi/bug53475-password-is-pass.docx"));
    auto ours = readCompound(encryptPackage(zipOf({{"a", "b"}}, Compression::Stored), u"pass"));
    int compared = 0;
    for (const auto& e : office) {
        // The literal is split because "\x06DataSpaces" written as one piece would take the hex
        // digits D and a into the escape.
        if (e.path.empty() || e.path[0] !=
                                  "\x06"
                                  "DataSpaces")
            continue;
        const CompoundEntry* mine = findCompoundEntry(ours, e.path);
        ASSERT_NE(mine, nullptr) << e.path.back();
        // storage says whether the entry is a storage or a stream; it must match as well as the
        // data.
        EXPECT_EQ(mine->storage, e.storage);
        EXPECT_EQ(mine->data, e.data) << e.path.back();
        ++compared;
    }
    // Eight entries were compared. A count of 0 would mean the loop matched nothing and the test
    // proved nothing.
    EXPECT_EQ(compared, 8);
}

// ---------------------------------------------------------------------------
// Our own encryption, at the sizes where segments and blocks change.

class RoundTrip : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RoundTrip, DecryptsToTheSamePackage) {
    // The size also serves as the pattern's seed, so each size encrypts different bytes.
    std::string package = patternBytes(GetParam(), static_cast<std::uint32_t>(GetParam()));
    std::string encrypted = encryptPackage(package, u"Geheim 42", kQuickSpin);
    DecryptedPackage back = decryptPackage(encrypted, u"Geheim 42");
    EXPECT_TRUE(back.packageBytes == package);
    // The stream holds the size and whole AES blocks.
    auto entries = readCompound(encrypted);
    const CompoundEntry* stream = findCompoundEntry(entries, {"EncryptedPackage"});
    ASSERT_NE(stream, nullptr);
    // The stream is an eight-byte size followed by the data rounded up to 16-byte blocks. For
    // example, 17 bytes give 8 + 32 = 40, 16 bytes give 8 + 16 = 24, and 0 bytes give 8.
    EXPECT_EQ(stream->data.size(), 8 + (GetParam() + 15) / 16 * 16);
}

// The sizes sit on and around 16 and 4096, and cover the empty package and several segments.
INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip, ::testing::Values(0, 1, 15, 16, 17, 4095, 4096, 4097, 8192, 70001));

TEST(Encryption, DefaultsToAes256WithSha512AndAHundredThousandRounds) {
    // No spin count is passed here, so the defaults under test are used.
    pugi::xml_document doc = encryptionXml(encryptPackage("package", u"pw"));
    pugi::xml_node keyData = doc.child("encryption").child("keyData");
    pugi::xml_node key = passwordKeyNode(doc);
    EXPECT_STREQ(keyData.attribute("hashAlgorithm").value(), "SHA512");
    EXPECT_STREQ(keyData.attribute("keyBits").value(), "256");
    EXPECT_STREQ(key.attribute("hashAlgorithm").value(), "SHA512");
    EXPECT_STREQ(key.attribute("spinCount").value(), "100000");
    // pugixml converts a missing attribute to false, so this checks only that an HMAC value is
    // present.
    EXPECT_TRUE(doc.child("encryption").child("dataIntegrity").attribute("encryptedHmacValue"));
}

TEST(Encryption, EverySaveHasFreshSaltsAndKeys) {
    DecryptedPackage opened = decryptPackage(encryptPackage("first", u"pw", kQuickSpin), u"pw");
    std::string a = opened.context->encrypt("same package");
    // The same context encrypts the same package twice. Every random part must differ, yet both
    // results decrypt.
    std::string b = opened.context->encrypt("same package");
    pugi::xml_document da = encryptionXml(a);
    pugi::xml_document db = encryptionXml(b);
    auto attr = [](const pugi::xml_document& d, const char* el, const char* name) {
        return std::string(d.child("encryption").child(el).attribute(name).value());
    };
    EXPECT_NE(attr(da, "keyData", "saltValue"), attr(db, "keyData", "saltValue"));
    EXPECT_NE(attr(da, "dataIntegrity", "encryptedHmacKey"), attr(db, "dataIntegrity", "encryptedHmacKey"));
    EXPECT_NE(std::string(passwordKeyNode(da).attribute("encryptedKeyValue").value()),
              std::string(passwordKeyNode(db).attribute("encryptedKeyValue").value()));
    EXPECT_NE(findCompoundEntry(readCompound(a), {"EncryptedPackage"})->data,
              findCompoundEntry(readCompound(b), {"EncryptedPackage"})->data);
    EXPECT_EQ(decryptPackage(a, u"pw").packageBytes, "same package");
    EXPECT_EQ(decryptPackage(b, u"pw").packageBytes, "same package");
    // The check is placed after the local checks, so these still run when msoffcrypto-tool is
    // missing.
    if (!pythonHasModules({"msoffcrypto"})) GTEST_SKIP() << "msoffcrypto-tool is not installed";
    std::string package = zipOf({{"word/document.xml", patternBytes(5000, 9)}}, Compression::Stored);
    EXPECT_TRUE(msoffcryptoDecrypt(opened.context->encrypt(package), "pw") == package);
}

TEST(Encryption, PasswordsBeyondAsciiAndTheBasicPlane) {
    // The password has non-ASCII letters, CJK characters and a four-byte UTF-8 sequence, which
    // becomes a surrogate pair in UTF-16.
    const std::string passwordUtf8 = "Päss wörð 密码 \xF0\x9F\x94\x91";
    std::u16string password = text::u16(passwordUtf8);
    std::string package = zipOf({{"word/document.xml", "<w:document/>"}}, Compression::Stored);
    std::string encrypted = encryptPackage(package, password, kQuickSpin);
    EXPECT_EQ(decryptPackage(encrypted, password).packageBytes, package);
    // The same letters decomposed are another password.
    EXPECT_EQ(
        errorOf([&] { decryptPackage(encrypted, text::u16("Pa\xCC\x88ss wörð 密码 \xF0\x9F\x94\x91")); }).number(),
        kErrBadPassword);
    if (!pythonHasModules({"msoffcrypto"})) GTEST_SKIP() << "msoffcrypto-tool is not installed";
    // msoffcrypto-tool receives the same password as UTF-8.
    EXPECT_TRUE(msoffcryptoDecrypt(encrypted, passwordUtf8) == package);
}

TEST(Encryption, MsoffcryptoReadsOurFileAndChecksItsIntegrity) {
    if (!pythonHasModules({"msoffcrypto"})) GTEST_SKIP() << "msoffcrypto-tool is not installed";
    std::string package = zipOf({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", patternBytes(20000, 3)}},
                                Compression::Stored);
    std::string encrypted = encryptPackage(package, u"Password1234_");
    EXPECT_TRUE(msoffcryptoDecrypt(encrypted, "Password1234_") == package);
    // This password differs only in the case of its first letter, and msoffcrypto-tool must refuse
    // it.
    EXPECT_EQ(msoffcryptoDecrypt(encrypted, "password1234_"), "");
}

TEST(Encryption, DocumentsOpenAndSaveInParallelThreads) {
    // A run may process documents on several threads at once.
    std::string package = zipOf({{"word/document.xml", patternBytes(30000, 4)}}, Compression::Stored);
    std::vector<std::string> inputs;
    for (int i = 0; i < 4; ++i)
        inputs.push_back(encryptPackage(package, u"pw" + std::u16string(1, u'0' + i), kQuickSpin));
    // results is sized before any thread starts. Each thread touches only its own element of
    // inputs and results, so the vectors need no lock.
    std::vector<std::string> results(inputs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        threads.emplace_back([&, i] {
            std::u16string pw = u"pw" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            for (int round = 0; round < 5; ++round) {
                DecryptedPackage opened = decryptPackage(inputs[i], pw);
                // Each round decrypts and encrypts again, so the threads derive keys and encrypt
                // at the same time.
                inputs[i] = opened.context->encrypt(opened.packageBytes);
            }
            results[i] = decryptPackage(inputs[i], pw).packageBytes;
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_TRUE(r == package);
}

// ---------------------------------------------------------------------------
// Damaged and unsupported containers.

class DamagedContainer : public ::testing::Test {
protected:
    // Builds the base container once for the whole suite, with the quick spin count. Every case
    // then damages a copy of it.
    static void SetUpTestSuite() {
        package() = zipOf({{"word/document.xml", patternBytes(10000, 11)}}, Compression::Stored);
        entries() = readCompound(encryptPackage(package(), u"pw", kQuickSpin));
    }
    // These function-local statics hold the base package and its entries between cases.
    static std::string& package() {
        static std::string p;
        return p;
    }
    static std::vector<CompoundEntry>& entries() {
        static std::vector<CompoundEntry> e;
        return e;
    }
    // The base container with one change.
    static std::string with(const std::function<void(std::vector<CompoundEntry>&)>& change) {
        // A copy, so one case's damage never reaches the next case or the base.
        std::vector<CompoundEntry> copy = entries();
        change(copy);
        return writeCompound(copy);
    }
    static std::string& stream(std::vector<CompoundEntry>& e, const char* name) {
        // Top-level streams only.
        for (auto& x : e)
            if (x.path == std::vector<std::string>{name}) return x.data;
        throw std::runtime_error("no such stream");
    }
    static void replaceInXml(std::vector<CompoundEntry>& e, const std::string& from, const std::string& to) {
        std::string& info = stream(e, "EncryptionInfo");
        auto at = info.find(from);
        // A failed ASSERT returns only from this helper. with() then writes the container
        // unchanged, and the case fails at this line.
        ASSERT_NE(at, std::string::npos) << from;
        info.replace(at, from.size(), to);
    }
};

TEST_F(DamagedContainer, TheUndamagedBaseOpens) {
    // A rewrite with no change must still open. This shows that the failures below come from their
    // damage and not from rewriting the container.
    EXPECT_TRUE(decryptPackage(with([](auto&) {}), u"pw").packageBytes == package());
}

TEST_F(DamagedContainer, FailsWithAClearDescription) {
    struct Case {
        const char* name;
        std::function<std::string()> make;
        const char* expectedText;
    };
    // Captured by copy in the "container cut in half" case.
    const std::string valid = with([](auto&) {});
    const Case cases[] = {
        {"changed ciphertext", [] { return with([](auto& e) { stream(e, "EncryptedPackage")[5000] ^= 0x01; }); },
         "integrity check failed"},
        {"changed size prefix", [] { return with([](auto& e) { stream(e, "EncryptedPackage")[0] ^= 0x01; }); },
         "integrity check failed"},
        {"package cut short", [] { return with([](auto& e) { stream(e, "EncryptedPackage").resize(4000); }); },
         "cut short"},
        {"size beyond the stream", [] { return with([](auto& e) { stream(e, "EncryptedPackage")[7] = '\x7F'; }); },
         "cut short"},
        {"no size prefix", [] { return with([](auto& e) { stream(e, "EncryptedPackage").resize(5); }); }, "cut short"},
        {"description not XML", [] { return with([](auto& e) { stream(e, "EncryptionInfo").resize(40); }); },
         "not well-formed"},
        {"unknown version", [] { return with([](auto& e) { stream(e, "EncryptionInfo")[0] = 9; }); },
         "not supported: version 9.4"},
        {"spin count beyond Office's limit",
         [] { return with([](auto& e) { replaceInXml(e, "spinCount=\"10\"", "spinCount=\"4000000000\""); }); },
         "spin count"},
        {"other cipher",
         [] { return with([](auto& e) { replaceInXml(e, "cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"RC2\""); }); },
         "not supported: cipher RC2"},
        {"hash size not the algorithm's",
         [] { return with([](auto& e) { replaceInXml(e, "hashSize=\"64\"", "hashSize=\"20\""); }); }, "hash size"},
        {"salt not base64", [] { return with([](auto& e) { replaceInXml(e, "saltValue=\"", "saltValue=\"*"); }); },
         "not base64"},
        {"certificate encryption only",
         [] {
             // This turns the password key encryptor's URI into the certificate one, so no
             // encryptor is left that takes a password.
             return with(
                 [](auto& e) { replaceInXml(e, "keyEncryptor/password\"><p:", "keyEncryptor/certificate\"><p:"); });
         },
         "not encrypted with a password"},
        {"no encryption description",
         [] {
             return with([](auto& e) {
                 // Removing EncryptionInfo leaves EncryptedPackage without its description.
                 std::erase_if(e, [](const CompoundEntry& x) { return x.path[0] == "EncryptionInfo"; });
             });
         },
         "holds no encrypted package"},
        {"rights management",
         [] {
             return with([](auto& e) {
                 // This adds a data-space entry with the rights-management name to an otherwise
                 // valid container.
                 e.push_back({{"\x06"
                               "DataSpaces",
                               "DataSpaceInfo", "DRMEncryptedDataSpace"},
                              false,
                              "x"});
             });
         },
         "rights management"},
        {"binary Word document",
         [] {
             // A container holding only a WordDocument stream, which is recognised as a binary
             // Word file.
             return writeCompound({{{"WordDocument"}, false, "x"}});
         },
         "Word 97-2003"},
        {"container cut in half", [valid] { return valid.substr(0, valid.size() / 2); }, "damaged"},
        {"signature then garbage",
         [] { return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + patternBytes(3000, 5); }, "damaged"},
        {"signature only", [] { return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8); }, "damaged"},
        {"not a compound file", [] { return std::string("PK\x03\x04"); }, "not an encrypted document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.make();
        EngineError e = errorOf([&] { decryptPackage(bytes, u"pw"); });
        // Every case fails with the same number. Only the text tells the cases apart, and it is
        // checked as a substring.
        EXPECT_EQ(e.number(), kErrOpenFailed) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.expectedText), std::string::npos) << e.what();
    }
}

TEST_F(DamagedContainer, WithoutIntegrityDescriptionStillOpens) {
    // Some writers leave out dataIntegrity; there is nothing to check then.
    std::string bytes = with([](auto& e) {
        std::string& info = stream(e, "EncryptionInfo");
        auto from = info.find("<dataIntegrity");
        // This assumes the element closes itself and erases through the first "/>" after its
        // start.
        auto to = info.find("/>", from) + 2;
        info.erase(from, to - from);
    });
    EXPECT_TRUE(decryptPackage(bytes, u"pw").packageBytes == package());
}

TEST_F(DamagedContainer, ErrorsNeverCarryThePassword) {
    // Flipping one byte of the ciphertext makes the right password fail the integrity check. A
    // wrong password fails earlier, so errors from both stages are covered.
    std::string bytes = with([](auto& e) { stream(e, "EncryptedPackage")[100] ^= 0x01; });
    for (const std::u16string& pw : {std::u16string(u"pw"), std::u16string(u"SecretWord")}) {
        EngineError e = errorOf([&] { decryptPackage(bytes, pw); });
        // A non-zero number proves that an error was thrown, so the search below does not pass on
        // the empty text errorOf returns when nothing fails.
        EXPECT_NE(e.number(), 0);
        EXPECT_EQ(std::string(e.what()).find(text::toUtf8(pw)), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace tarnwick::word::crypto
