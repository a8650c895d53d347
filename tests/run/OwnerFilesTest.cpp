/*
 * Tests how a document is found held open elsewhere: a ~$ owner file beside it, perhaps with the
 * name shortened, or a .~lock...# lock file, and how the user's name is read from each.
 * wordOwnerRecord builds owner-file records byte by byte, while lock-file records go through
 * formatLockFileRecord and parseLockFileRecord. A lock left by this user on this machine counts
 * only while an office or run process of this user still holds it.
 */
#include "run/OwnerFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/Utf.h"
#include "run/LockFileRecord.h"
#include "support/NoUserOffice.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

struct OwnerCase {
    const char* marker;  // nullptr: none
    bool heldOpen;
};

class OwnerFilesTest : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerFilesTest, MarkerBesideTheDocumentMeansHeldOpen) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("quarterly report.docx", "x");
    if (GetParam().marker) dir.write(GetParam().marker, "owner");
    EXPECT_EQ(isHeldOpenElsewhere(dir.u16("quarterly report.docx")), GetParam().heldOpen);
}

// The owner file may drop one or two leading characters of the name, as ~$uarterly and ~$arterly
// show, but not three; a lock file needs its closing #, and a marker in a subfolder does not
// count.
INSTANTIATE_TEST_SUITE_P(
    Markers, OwnerFilesTest,
    ::testing::Values(OwnerCase{nullptr, false}, OwnerCase{"~$quarterly report.docx", true},
                      OwnerCase{"~$uarterly report.docx", true}, OwnerCase{"~$arterly report.docx", true},
                      OwnerCase{"~$rterly report.docx", false}, OwnerCase{".~lock.quarterly report.docx#", true},
                      OwnerCase{".~lock.quarterly report.docx", false}, OwnerCase{"~$other.docx", false},
                      OwnerCase{"sub/~$quarterly report.docx", false}));

// A shortened owner file belongs to the document that keeps most of its
// name; a sibling it merely shortens to is not held by it.
struct SiblingCase {
    const char* name;
    std::vector<const char*> siblings;
    const char* ownerFile;
    bool heldOpen;
};

class OwnerFileSiblings : public ::testing::TestWithParam<SiblingCase> {};

TEST_P(OwnerFileSiblings, CountsOnlyForTheBestMatch) {
    TempFolder dir{TempFolder::ProgramFolder};
    const SiblingCase& c = GetParam();
    dir.write(c.name, "x");
    for (const char* s : c.siblings) dir.write(s, "x");
    dir.write(c.ownerFile, "owner");
    const auto hold = ownerFileOf(dir.u16(c.name));
    EXPECT_EQ(hold.has_value(), c.heldOpen);
    if (hold) {
        EXPECT_EQ(hold->path, dir.u16(c.ownerFile));
        EXPECT_NE(hold->reason.find(dir.u16(c.ownerFile)), std::u16string::npos) << text::toUtf8(hold->reason);
    }
}

// A shortened owner name goes to the sibling it matches with the fewest dropped characters, so
// ~$-intro.docx belongs to -intro.docx and not to 01-intro.docx; where two siblings tie, as 01-
// and 02-intro.docx, the document still counts as held.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnerFileSiblings,
    ::testing::Values(SiblingCase{"01-intro.docx", {"-intro.docx"}, "~$-intro.docx", false},
                      SiblingCase{"-intro.docx", {"01-intro.docx"}, "~$-intro.docx", true},
                      SiblingCase{"quarterly report.docx", {"uarterly report.docx"}, "~$arterly report.docx", false},
                      SiblingCase{"uarterly report.docx", {"quarterly report.docx"}, "~$arterly report.docx", true},
                      SiblingCase{"01-intro.docx", {"02-intro.docx"}, "~$-intro.docx", true}));

// Builds a 162-byte record: byte 0 holds the narrow name's length with the name from byte 1, byte
// 54 holds the wide name's length in code units, and the wide name follows from byte 56 as low
// byte then high byte. For Ann Smith, byte 54 is 9 and the name fills bytes 56 to 73.
std::string wordOwnerRecord(const std::string& name8, const std::u16string& name16) {
    std::string bytes(162, '\0');
    bytes[0] = static_cast<char>(name8.size());
    bytes.replace(1, name8.size(), name8);
    bytes[54] = static_cast<char>(name16.size());
    for (size_t i = 0; i < name16.size(); ++i) {
        bytes[56 + 2 * i] = static_cast<char>(name16[i] & 0xFF);
        bytes[57 + 2 * i] = static_cast<char>(name16[i] >> 8);
    }
    return bytes;
}

TEST(OwnerFileUserName, ReadsTheWideNameElseTheNarrowOne) {
    // The wide name wins when present; cut to 54 bytes the record keeps only the narrow name,
    // whose byte F6 reads as ö; a length byte larger than the data, or an empty record, gives no
    // name.
    EXPECT_EQ(ownerFileUserName(wordOwnerRecord("J?rg", u"Jörg")), u"Jörg");
    EXPECT_EQ(ownerFileUserName(wordOwnerRecord("J\xF6rg", u"").substr(0, 54)), u"Jörg");
    EXPECT_EQ(ownerFileUserName(std::string("\x60garbage")), u"");
    EXPECT_EQ(ownerFileUserName(""), u"");
}

TEST(OwnerFileUserName, TheReasonNamesTheUser) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("a.docx", "x");
    dir.write("~$a.docx", wordOwnerRecord("Ann", u"Ann Smith"));
    const auto hold = ownerFileOf(dir.u16("a.docx"));
    ASSERT_TRUE(hold);
    EXPECT_NE(hold->reason.find(u"by Ann Smith"), std::u16string::npos) << text::toUtf8(hold->reason);
}

TEST(LockFileRecord, RoundTripsWithEscapes) {
    // The by field holds a comma, a semicolon and a backslash, each escaped with a backslash in
    // the line; fields are split by commas and the record ends with ;. A text with no fields, or
    // an empty one, does not parse.
    const LockFileRecord r{"Smith, Ann; \\ x", "ann", "host-1", "01.02.2024 10:20", "file:///home/ann/.config/lo"};
    const std::string line = formatLockFileRecord(r);
    EXPECT_EQ(line, "Smith\\, Ann\\; \\\\ x,ann,host-1,01.02.2024 10:20,file:///home/ann/.config/lo;");
    LockFileRecord back;
    ASSERT_TRUE(parseLockFileRecord(line, back));
    EXPECT_EQ(back.by, r.by);
    EXPECT_EQ(back.login, r.login);
    EXPECT_EQ(back.host, r.host);
    EXPECT_EQ(back.date, r.date);
    EXPECT_EQ(back.profile, r.profile);
    EXPECT_FALSE(parseLockFileRecord("lock", back));
    EXPECT_FALSE(parseLockFileRecord("", back));
}

struct LockCase {
    const char* what;
    std::string login;
    std::string host;
    std::string profile;
    bool held;
};

class LockFileOwners : public ::testing::TestWithParam<LockCase> {};

// A lock from another login or host always holds. One from this login and host is stale unless a
// live process still holds it: with no office of this user running, only a run profile whose pid
// is alive keeps it.
TEST_P(LockFileOwners, ALockOfThisUserOnThisMachineWithoutItsProcessIsStale) {
    const testing::NoUserOffice noUserOffice;
    const LockCase& c = GetParam();
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("a.docx", "x");
    dir.write(".~lock.a.docx#", formatLockFileRecord({"Someone", c.login, c.host, "01.01.2024 00:00", c.profile}));
    const auto hold = ownerFileOf(dir.u16("a.docx"));
    EXPECT_EQ(hold.has_value(), c.held) << c.what;
    if (hold) {
        EXPECT_NE(hold->reason.find(dir.u16(".~lock.a.docx#")), std::u16string::npos);
    }
}

// No LibreOffice of this user counts as running (NoUserOffice), and pid 0x7FFFFFF0 is never a live process.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockFileOwners,
    ::testing::Values(
        LockCase{"office, this user here", currentLogin(), currentHost(), "file:///tmp/profile", false},
        LockCase{"office, another user", currentLogin() + "x", currentHost(), "file:///p", true},
        LockCase{"office, another host", currentLogin(), currentHost() + "x", "file:///p", true},
        LockCase{"run that ended", currentLogin(), currentHost(), "tarnwick-run:2147483632", false},
        LockCase{"run alive", currentLogin(), currentHost(), "tarnwick-run:" + std::to_string(getpid()), true},
        LockCase{"run on another host", currentLogin(), currentHost() + "x", "tarnwick-run:2147483632", true}));

}  // namespace
}  // namespace tarnwick
