/*
 * Exercises DocumentHold::take, which claims a document by writing a lock file named
 * .~lock.<name># beside it and refuses when another holder exists. The tests check several
 * behaviours: the record written into that file; refusal of a second hold even when owner files
 * are ignored; release when the hold leaves scope; replacement of a stale record of this program;
 * refusal on a foreign record unless told to ignore it; and the result for paths that cannot be
 * opened.
 */
#include "run/DocumentHold.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/Utf.h"
#include "run/LockFileRecord.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::readFile;
using testing::TempFolder;

class DocumentHoldTest : public ::testing::Test {
protected:
    // Each test starts from a one-byte document a.docx.
    void SetUp() override { dir.write("a.docx", "x"); }
    std::u16string doc() const { return dir.u16("a.docx"); }
    std::filesystem::path lockFile() const { return dir / ".~lock.a.docx#"; }
    TempFolder dir{TempFolder::ProgramFolder};
};

TEST_F(DocumentHoldTest, HoldsWithALockFileOthersRecogniseAndLetsGoWhole) {
    {
        DocumentHold hold = DocumentHold::take(doc(), false);
        ASSERT_TRUE(hold.held()) << text::toUtf8(hold.reason());
        LockFileRecord record;
        ASSERT_TRUE(parseLockFileRecord(readFile(lockFile()), record));
        EXPECT_EQ(record.login, currentLogin());
        EXPECT_EQ(record.host, currentHost());
        EXPECT_EQ(record.profile, std::string(kOwnProfilePrefix) + std::to_string(getpid()));

        // Taken while the first hold is still in scope, so it must be refused.
        DocumentHold second = DocumentHold::take(doc(), false);
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.refused());
        EXPECT_NE(second.reason().find(u"another run"), std::u16string::npos) << text::toUtf8(second.reason());
        // Even told to ignore owner files, a second hold is refused by the advisory lock.
        EXPECT_TRUE(DocumentHold::take(doc(), true).refused());
        EXPECT_TRUE(std::filesystem::exists(lockFile()));  // a refused hold leaves the holder's lock file
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile()));
    EXPECT_TRUE(DocumentHold::take(doc(), false).held());
}

TEST_F(DocumentHoldTest, AStaleLockFileIsReplacedAndALiveOneRefuses) {
    // A record with this login, host and own profile prefix but another process number; the test
    // expects take to replace it.
    const std::string stale = formatLockFileRecord(
        {"x", currentLogin(), currentHost(), "01.01.2024 00:00", std::string(kOwnProfilePrefix) + "2147483632"});
    dir.write(".~lock.a.docx#", stale);
    {
        DocumentHold hold = DocumentHold::take(doc(), false);
        EXPECT_TRUE(hold.held()) << text::toUtf8(hold.reason());
        EXPECT_NE(readFile(lockFile()), stale);
    }
    EXPECT_FALSE(std::filesystem::exists(lockFile()));

    // A record from another host, which take must treat as in use.
    const std::string live = "Ann,ann,another-host,01.01.2024 00:00,file:///p;";
    dir.write(".~lock.a.docx#", live);
    DocumentHold refused = DocumentHold::take(doc(), false);
    EXPECT_TRUE(refused.refused());
    EXPECT_NE(refused.reason().find(text::fromUtf8(lockFile().string())), std::u16string::npos);
    {
        // Passing true ignores the foreign record and holds anyway; after release the foreign file
        // still has its old contents.
        DocumentHold ignoring = DocumentHold::take(doc(), true);
        EXPECT_TRUE(ignoring.held());
    }
    EXPECT_EQ(readFile(lockFile()), live);  // another program's lock file is never removed
}

TEST_F(DocumentHoldTest, WhatCannotBeOpenedIsNotHeldNorRefused) {
    // A FIFO exists but is no regular file, so like a missing file it yields a reason without
    // being held or refused.
    ASSERT_EQ(mkfifo((dir / "pipe.docx").c_str(), 0644), 0);
    for (const char* name : {"missing.docx", "pipe.docx"}) {
        DocumentHold hold = DocumentHold::take(dir.u16(name), false);
        EXPECT_FALSE(hold.held()) << name;
        EXPECT_FALSE(hold.refused()) << name;
        EXPECT_FALSE(hold.reason().empty()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / ".~lock.pipe.docx#"));
}

}  // namespace
}  // namespace tarnwick
