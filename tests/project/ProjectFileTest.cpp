/*
 * Saving and loading of a project: the current project's settings and its rows of entries go into
 * a property bag, which is written as a byte-array file and read back into an Application,
 * optionally also refreshing a ProjectGrid. The fixture gives each test fresh program, work,
 * config and data folders; the program folder receives Errors.Log and the defaults file, and the
 * config home decides which password key is used. A load that succeeds replaces the settings and
 * rows, while the damaged files tested change nothing, not even the grid, and are logged. Bags
 * built by hand test files that other writers might produce.
 */
#include "project/ProjectFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "base/Paths.h"
#include "base/Utf.h"
#include "lists/workbook/Sheet.h"
#include "project/PasswordProtection.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::readFile;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::writeFile;

// The setting names in the order the bag holds them, spelled as the file spells them; the rows
// follow as Count and then Item1 onward.
const char* const kSettingNames[] = {"BacKUpMode",
                                     "FileType",
                                     "IsGrid",
                                     "ForceWordToSave",
                                     "GetFileNameFromextFile",
                                     "IncludeSubFolder",
                                     "IsScanFolder",
                                     "PasswordForOpen",
                                     "PasswordForUnprotect",
                                     "Propertyby",
                                     "RetainFileDate",
                                     "RevisonDocPropertName",
                                     "StartFolder",
                                     "UpdateFileCadesBeforeSave",
                                     "VirsonOfMSWord",
                                     "LoadSearchFilePath",
                                     "IgnoreOwnerFiles",
                                     "DocumentsAtATime",
                                     "RevisionAuthor"};

class ProjectFileTest : public ::testing::Test {
protected:
    // Errors.Log is written to the program folder, so errorLog reads the log of this test alone;
    // TearDown clears the setting so no later test writes into a removed folder.
    void SetUp() override { setProgramFolder(mProgram.path()); }
    void TearDown() override { setProgramFolder({}); }
    std::string errorLog() const { return readFile(mProgram / "Errors.Log"); }

    // Every setting away from its default; the passwords as given.
    static void fillSettings(clsProjectWord& p, const std::u16string& open, const std::u16string& unprotect) {
        // The texts carry non-ASCII letters, spaces, a snowman and a trailing tab, so any loss in
        // encoding or trimming shows up in expectSameSettings.
        p.BackUpMode = true;
        p.FileType = u"*.doc;*.dot;*.rtf";
        p.IsGrid = true;
        p.ForceWordToSaveChanges = true;
        p.GetFileNameFromTextFile = u"/home/ülrich/files list.txt";
        p.IncudeSubFolder = true;
        p.IsScanFolder = false;
        p.PasswordForOpen = open;
        p.PasswordForUnprotect = unprotect;
        p.Propertyby = u"0.1";
        p.RetainFileDate = true;
        p.RevisonDocPropertName = u"Revision";
        p.StartFolder = u"/srv/Dokumente ☃";
        p.UpdateFileCadesBeforeSave = true;
        p.VirsonOfMSWord = u"Word 2002\t";
        p.LoadSearchFilePath = u"/srv/list.xls";
        p.IgnoreOwnerFiles = true;
        p.DocumentsAtATime = 12;
        p.RevisionAuthor = u"Ülrike Ösé";
    }

    // One row per flag, and one with every flag.
    static void fillRows(Entries& items, int count = 16) {
        for (int i = 0; i < count; ++i) {
            // Row i sets only flag i and row 15 sets all fifteen, so with the default 16 rows each
            // flag is seen alone and all together; with count 3, rows 0 to 2 set flags 0 to 2.
            auto f = [&](int k) { return i == 15 || i == k; };
            // Odd rows get one search kind and even rows the other; keys start at Item-100, so a
            // load that gives keys anew is visible.
            items.Add(u"find " + text::u16(std::to_string(i)), u"replace ☃", i % 2 ? u"Use Wildcards" : u"Sound Like",
                      f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12), f(13), f(14),
                      u"Item-" + text::u16(std::to_string(100 + i)));
        }
    }

    // Compared field by field rather than as whole objects, so a failure names the setting that
    // differs.
    static void expectSameSettings(const clsProjectWord& a, const clsProjectWord& b) {
        EXPECT_EQ(a.BackUpMode, b.BackUpMode);
        EXPECT_EQ(a.FileType, b.FileType);
        EXPECT_EQ(a.IsGrid, b.IsGrid);
        EXPECT_EQ(a.ForceWordToSaveChanges, b.ForceWordToSaveChanges);
        EXPECT_EQ(a.GetFileNameFromTextFile, b.GetFileNameFromTextFile);
        EXPECT_EQ(a.IncudeSubFolder, b.IncudeSubFolder);
        EXPECT_EQ(a.IsScanFolder, b.IsScanFolder);
        EXPECT_EQ(a.PasswordForOpen, b.PasswordForOpen);
        EXPECT_EQ(a.PasswordForUnprotect, b.PasswordForUnprotect);
        EXPECT_EQ(a.Propertyby, b.Propertyby);
        EXPECT_EQ(a.RetainFileDate, b.RetainFileDate);
        EXPECT_EQ(a.RevisonDocPropertName, b.RevisonDocPropertName);
        EXPECT_EQ(a.StartFolder, b.StartFolder);
        EXPECT_EQ(a.UpdateFileCadesBeforeSave, b.UpdateFileCadesBeforeSave);
        EXPECT_EQ(a.VirsonOfMSWord, b.VirsonOfMSWord);
        EXPECT_EQ(a.LoadSearchFilePath, b.LoadSearchFilePath);
        EXPECT_EQ(a.IgnoreOwnerFiles, b.IgnoreOwnerFiles);
        EXPECT_EQ(a.DocumentsAtATime, b.DocumentsAtATime);
        EXPECT_EQ(a.RevisionAuthor, b.RevisionAuthor);
    }

    // A file written from a bag built by hand (as another writer might).
    std::filesystem::path writeBag(const PropertyBag& bag, const std::string& name = "hand.mfs",
                                   const std::string& trailing = {}) {
        // The file is the bag's contents through encodeByteArrayFile; trailing lets a test append
        // bytes after the encoded block.
        const auto bytes = encodeByteArrayFile(bag.Contents());
        const auto path = mWork / name;
        writeFile(path, std::string(bytes.begin(), bytes.end()) + trailing);
        return path;
    }

    TempFolder mProgram;
    TempFolder mWork;
    TempFolder mConfig;
    TempFolder mData;
    // Pointing the XDG folders at temporary ones keeps the password key and the user data folder
    // out of the real home; a test that swaps XDG_CONFIG_HOME again sees another key.
    ScopedEnv mConfigHome{"XDG_CONFIG_HOME", mConfig.path().c_str()};
    ScopedEnv mDataHome{"XDG_DATA_HOME", mData.path().c_str()};
};

TEST_F(ProjectFileTest, GoldenFile) {
    Application app;
    fillSettings(app.CurrentProject(), u"", u"");  // protected passwords differ at every save
    fillRows(app.Items(), 3);
    const auto out = mWork / "golden.mfs";
    ASSERT_TRUE(SaveProjectFile(out, app));
    const auto golden = std::filesystem::path(TARNWICK_FIXTURES_DIR) / "project" / "golden.mfs";
    // With TARNWICK_UPDATE_GOLDEN set, the fixture is overwritten first, so the comparison below
    // then passes.
    if (std::getenv("TARNWICK_UPDATE_GOLDEN"))
        std::filesystem::copy_file(out, golden, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(readFile(out), readFile(golden));
}

// A project saved before the revision author existed reads with the author unset.
TEST_F(ProjectFileTest, FileFromBeforeTheRevisionAuthorReads) {
    Application loaded;
    // Set beforehand so the test shows the load clears a setting the old file lacks rather than
    // leaving what was there.
    loaded.CurrentProject().RevisionAuthor = u"left over";
    const auto old = std::filesystem::path(TARNWICK_FIXTURES_DIR) / "project" / "before-revision-author.mfs";
    ASSERT_EQ(LoadProjectFile(old, loaded), ProjectLoadOutcome::Loaded);
    EXPECT_EQ(loaded.CurrentProject().RevisionAuthor, u"");
    // The fixture holds 12 documents at a time and three rows.
    EXPECT_EQ(loaded.CurrentProject().DocumentsAtATime, 12);
    EXPECT_EQ(loaded.Items().Count(), 3);
}

TEST_F(ProjectFileTest, NamesAreWrittenInTableOrder) {
    Application app;
    fillSettings(app.CurrentProject(), u"a", u"b");
    fillRows(app.Items(), 3);
    // projectBag builds the bag without writing a file, so its names and values can be inspected
    // directly.
    const auto bag = projectBag(app);
    ASSERT_TRUE(bag);
    std::vector<std::string> names;
    for (const auto& p : bag->properties()) names.push_back(p.name);
    std::vector<std::string> expected(std::begin(kSettingNames), std::end(kSettingNames));
    // After the settings come Count, then one Item name per row, numbered from 1.
    for (const char* n : {"Count", "Item1", "Item2", "Item3"}) expected.push_back(n);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(bag->readInt32("Count"), 3);
    // The record of a row is the entry's own record.
    EXPECT_EQ(*bag->readBytes("Item2"), app.Items().Item(2)->GetItemClip());
}

TEST_F(ProjectFileTest, EverySettingAndEveryFlagRoundTrips) {
    Application saved;
    fillSettings(saved.CurrentProject(), u"öffnen ☃", u"unprotect");
    fillRows(saved.Items());
    const auto path = mWork / "p.mfs";
    ASSERT_TRUE(SaveProjectFile(path, saved));

    Application loaded;
    // Values the load must overwrite: last ends as the number after the last loaded row (16 rows
    // give 17), cleared counts the grid clears and shown collects the key of each row shown.
    int32_t last = 99;
    int cleared = 0;
    std::vector<std::u16string> shown;
    ProjectGrid grid{last, [&] { ++cleared; }, [&](Entry& e) { shown.push_back(e.Key); }};
    ASSERT_EQ(LoadProjectFile(path, loaded, &grid), ProjectLoadOutcome::Loaded);
    expectSameSettings(loaded.CurrentProject(), saved.CurrentProject());
    ASSERT_EQ(loaded.Items().Count(), saved.Items().Count());
    for (int32_t i = 1; i <= saved.Items().Count(); ++i) {
        const Entry& a = *saved.Items().Item(i);
        const Entry& b = *loaded.Items().Item(i);
        EXPECT_EQ(b.Key, u"Item-" + text::u16(std::to_string(i)));  // keys given anew
        // Compared through fresh copies, so only the fields copyFieldsFrom carries count and the
        // renumbered keys do not.
        Entry copyA, copyB;
        copyA.copyFieldsFrom(a);
        copyB.copyFieldsFrom(b);
        EXPECT_EQ(copyA.GetItemClip(), copyB.GetItemClip()) << "row " << i;
    }
    EXPECT_EQ(last, 17);
    // The grid is cleared exactly once for the whole load, and each of the 16 rows is shown once.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(shown.size(), 16u);
    EXPECT_EQ(errorLog(), "");
}

TEST_F(ProjectFileTest, PasswordsAreNeverStoredInClear) {
    Application app;
    fillSettings(app.CurrentProject(), u"CorrectHorse", u"BatteryStaple");
    const auto path = mWork / "p.mfs";
    ASSERT_TRUE(SaveProjectFile(path, app));
    const std::string bytes = readFile(path);
    // Each password is looked for both as single bytes and as UTF-16 in the machine's byte order,
    // the two forms a text could take in the file.
    for (const char* secret : {"CorrectHorse", "BatteryStaple"}) {
        EXPECT_EQ(bytes.find(secret), std::string::npos);
        const auto wide = text::u16(secret);
        EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)),
                  std::string::npos);
    }
    const auto bag = projectBag(app);
    // The stored text starts with kProtectedPrefix, the mark by which a load tells a protected
    // password from a clear one.
    EXPECT_EQ(bag->readText("PasswordForOpen")->substr(0, kProtectedPrefix.size()), kProtectedPrefix);
    // A fresh nonce each time: the same password never gives the same stored text.
    EXPECT_NE(*projectBag(app)->readText("PasswordForOpen"), *bag->readText("PasswordForOpen"));

    // The key file must be open to its owner alone (0600) and its folder closed to others (0700).
    struct stat st {};
    ASSERT_EQ(::stat(passwordKeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(passwordKeyPath().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ProjectFileTest, AnotherUserKeepsEverythingButThePasswords) {
    Application app;
    fillSettings(app.CurrentProject(), u"open", u"unprotect");
    fillRows(app.Items(), 2);
    const auto path = mWork / "p.mfs";
    ASSERT_TRUE(SaveProjectFile(path, app));

    // A second config home means another key, as for another user; the passwords then read as
    // empty while every other setting and both rows load.
    TempFolder otherConfig;
    ScopedEnv other("XDG_CONFIG_HOME", otherConfig.path().c_str());
    Application loaded;
    ASSERT_EQ(LoadProjectFile(path, loaded), ProjectLoadOutcome::Loaded);
    clsProjectWord expected = app.CurrentProject();
    expected.PasswordForOpen.clear();
    expected.PasswordForUnprotect.clear();
    expectSameSettings(loaded.CurrentProject(), expected);
    EXPECT_EQ(loaded.Items().Count(), 2);
}

TEST_F(ProjectFileTest, AClearTextPasswordIsThePasswordItself) {
    PropertyBag bag;
    // A text without the prefix is kept as the password as it stands.
    bag.writeText("PasswordForOpen", u"plain old");
    bag.writeText("PasswordForUnprotect", std::u16string(kProtectedPrefix) + u"not base64!");
    Application app;
    ASSERT_EQ(LoadProjectFile(writeBag(bag), app), ProjectLoadOutcome::Loaded);
    EXPECT_EQ(app.CurrentProject().PasswordForOpen, u"plain old");
    EXPECT_EQ(app.CurrentProject().PasswordForUnprotect, u"");  // protected form that does not open
}

// Only two settings are in the file; the rest must come back as a default-made project has them,
// not as fillSettings left them, and the rows go too, since no Count is given.
TEST_F(ProjectFileTest, MissingNamesReadAsDefaultsAndTrailingBytesAreIgnored) {
    PropertyBag bag;
    bag.writeBoolean("RetainFileDate", true);
    bag.writeText("StartFolder", u"/x");
    Application app;
    fillSettings(app.CurrentProject(), u"p", u"q");
    fillRows(app.Items(), 2);
    // The 100 bytes after the encoded block must not make the load fail.
    ASSERT_EQ(LoadProjectFile(writeBag(bag, "hand.mfs", std::string(100, '\xAB')), app), ProjectLoadOutcome::Loaded);
    clsProjectWord expected;
    expected.RetainFileDate = true;
    expected.StartFolder = u"/x";
    expectSameSettings(app.CurrentProject(), expected);
    EXPECT_EQ(app.Items().Count(), 0);
}

// Trace: Item1 gives row 1 (find 0); Item2 is text and Item4 is absent, so both are skipped; Item3
// becomes row 2 (find 2) with key Item-2; Item5 becomes row 3 (find 1). last is then 4, not 6.
TEST_F(ProjectFileTest, RowsThatAreNotRecordsAreSkippedWithoutUsingANumber) {
    Entries source;
    fillRows(source, 3);
    PropertyBag bag;
    bag.writeInt32("Count", 5);
    bag.writeBytes("Item1", source.Item(1)->GetItemClip());
    bag.writeText("Item2", u"not a record");
    bag.writeBytes("Item3", source.Item(3)->GetItemClip());
    // Item4 missing; Item5 present.
    bag.writeBytes("Item5", source.Item(2)->GetItemClip());
    bag.writeBytes("Item6", source.Item(2)->GetItemClip());  // beyond Count: not read
    Application app;
    int32_t last = 0;
    ProjectGrid grid{last, {}, {}};
    ASSERT_EQ(LoadProjectFile(writeBag(bag), app, &grid), ProjectLoadOutcome::Loaded);
    ASSERT_EQ(app.Items().Count(), 3);
    EXPECT_EQ(app.Items().Item(1)->Key, u"Item-1");
    EXPECT_EQ(app.Items().Item(2)->Key, u"Item-2");
    EXPECT_EQ(app.Items().Item(2)->FindWhat, u"find 2");
    EXPECT_EQ(app.Items().Item(3)->FindWhat, u"find 1");
    EXPECT_EQ(last, 4);
}

// Only Item followed by the row number in plain decimal is read: Item01, Item0 and Item2x are
// ignored and Item1 and Item3 are absent, so of Count 3 only Item2 (find 1) loads.
TEST_F(ProjectFileTest, OnlyNamesAsWrittenAreRows) {
    Entries source;
    fillRows(source, 2);
    PropertyBag bag;
    bag.writeInt32("Count", 3);
    bag.writeBytes("Item01", source.Item(1)->GetItemClip());  // not Item1
    bag.writeBytes("Item0", source.Item(1)->GetItemClip());
    bag.writeBytes("Item2", source.Item(2)->GetItemClip());
    bag.writeBytes("Item2x", source.Item(1)->GetItemClip());
    Application app;
    ASSERT_EQ(LoadProjectFile(writeBag(bag), app), ProjectLoadOutcome::Loaded);
    ASSERT_EQ(app.Items().Count(), 1);
    EXPECT_EQ(app.Items().Item(1)->FindWhat, u"find 1");
}

// Rows that each hold less text than a list may, but more together: the file
// is refused before their text is made, and the project stays as it was. The
// texts are runs of U+0000, so the file is sparse.
TEST_F(ProjectFileTest, TheTotalTextOfTheRowsIsBounded) {
    const size_t small = 1u << 20;
    // small and large add up to one more than kMaxSheetTextUnits, so each row alone is under the
    // limit and together they pass it by exactly one.
    const size_t large = workbook::kMaxSheetTextUnits - small + 1;
    const auto path = mWork / "long.mfs";
    {
        std::string head;
        // Appends v as four bytes, low byte first.
        const auto u32 = [&](size_t v) {
            for (int i = 0; i < 4; ++i) head.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        // A bag entry starts with a type byte, the name's length in four bytes and the name; its
        // value follows.
        const auto name = [&](uint8_t type, std::string_view n) {
            head.push_back(static_cast<char>(type));
            u32(n.size());
            head += n;
        };
        const std::string bagStart = std::string("TWPB\x01\x00", 6);
        // Record bytes: 6 for the bag's opening, 4 for its entry count, 1+4+8 for the type, length
        // and name FindWhat, 4 for the text's length, then the text.
        const auto recordSize = [&](size_t textLength) { return 6 + 4 + 1 + 4 + 8 + 4 + textLength; };
        // Outer bag: opening 6, entry count 4, the Count entry 14 (1+4+5 for the name, 4 for the
        // value), two Item headers of 14 each (name, then 4 for the record's length), then both
        // records.
        const size_t blockSize = 6 + 4 + (1 + 4 + 5 + 4) + 2 * (1 + 4 + 5 + 4) + recordSize(small) + recordSize(large);
        // The file's head is 2 bytes of kind, the block size and a zero word, 10 bytes in all,
        // which the size check after writing relies on.
        head += std::string("\x01\x00", 2);
        u32(blockSize);
        u32(0);
        head += bagStart;
        u32(3);
        name(3, "Count");
        u32(2);
        // Each piece is the bytes written up to a row's text, paired with that text's length; the
        // texts themselves are never written.
        std::vector<std::pair<std::string, size_t>> pieces;  // bytes, then that many zero bytes
        for (const auto& [row, length] : {std::pair{"Item1", small}, std::pair{"Item2", large}}) {
            name(4, row);
            u32(recordSize(length));
            head += bagStart;
            u32(1);
            name(1, "FindWhat");
            u32(length);
            // head is moved into the piece and then cleared, so the second row's piece starts
            // right after the first row's text.
            pieces.emplace_back(std::move(head), length);
            head.clear();
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        off_t size = 0;
        for (const auto& [bytes, zeros] : pieces) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            // Seeking over the text leaves a hole that reads back as zero bytes, instead of
            // writing megabytes.
            ASSERT_EQ(std::fseek(f, static_cast<long>(zeros), SEEK_CUR), 0);
            size += static_cast<off_t>(bytes.size() + zeros);
        }
        std::fclose(f);
        // The last seek ends past the written data without extending the file, so truncate gives
        // it its full length, which the next line checks against 10 + blockSize.
        ASSERT_EQ(::truncate(path.c_str(), size), 0);
        ASSERT_EQ(static_cast<size_t>(size), 10 + blockSize);
    }
    Application app;
    fillRows(app.Items(), 2);
    std::string why;
    // The load must fail before making any row's text, and the reason comes back through why.
    EXPECT_EQ(LoadProjectFile(path, app, nullptr, &why), ProjectLoadOutcome::Failed);
    EXPECT_EQ(why, workbook::kTooMuchListText);
    // The two rows made before the load are untouched; the first is still find 0.
    EXPECT_EQ(app.Items().Count(), 2);
    EXPECT_EQ(app.Items().Item(1)->FindWhat, u"find 0");
    EXPECT_NE(errorLog().find(workbook::kTooMuchListText), std::string::npos);
}

// A Count of INT32_MAX with no Item names must load promptly, with no rows and no failure.
TEST_F(ProjectFileTest, AHugeCountCostsNothing) {
    PropertyBag bag;
    bag.writeInt32("Count", 2147483647);
    Application app;
    EXPECT_EQ(LoadProjectFile(writeBag(bag), app), ProjectLoadOutcome::Loaded);
    EXPECT_EQ(app.Items().Count(), 0);
}

struct DamagedCase {
    const char* name;
    std::function<std::string(const std::string& good)> damage;
};

// Joins the fixture's folders to one damaged-file case per parameter.
class ProjectFileDamaged : public ProjectFileTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(ProjectFileDamaged, LoadsNothingAndIsLogged) {
    Application saved;
    fillSettings(saved.CurrentProject(), u"", u"");
    fillRows(saved.Items(), 3);
    const auto good = mWork / "good.mfs";
    ASSERT_TRUE(SaveProjectFile(good, saved));
    const auto path = mWork / "damaged.mfs";
    writeFile(path, GetParam().damage(readFile(good)));

    Application app;
    // Preset state, one row and the grid's counters, which a failed load must leave as they are;
    // cleared staying 0 shows the grid was not even cleared.
    app.CurrentProject().StartFolder = u"unchanged";
    app.Items().Add(u"keep", u"", u"", false, false, false, false, false, false, false, false, false, false, false,
                    false, false, false, false, u"Item-1");
    int32_t last = 5;
    int cleared = 0;
    ProjectGrid grid{last, [&] { ++cleared; }, {}};
    EXPECT_EQ(LoadProjectFile(path, app, &grid), ProjectLoadOutcome::Failed);
    EXPECT_EQ(app.CurrentProject().StartFolder, u"unchanged");
    EXPECT_EQ(app.Items().Count(), 1);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(cleared, 0);
    // The log line names the load procedure and a line number.
    EXPECT_NE(errorLog().find("in procedure LoadProject at Line No. "), std::string::npos) << errorLog();
}

PropertyBag goodBag() {
    PropertyBag bag;
    // Every setting name present, each as empty text.
    for (const char* n : kSettingNames) bag.writeText(n, u"");
    return bag;
}

std::string fileOf(const PropertyBag& bag) {
    // The same encoding as writeBag, returned as bytes for a damage case.
    const auto bytes = encodeByteArrayFile(bag.Contents());
    return {bytes.begin(), bytes.end()};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectFileDamaged,
    ::testing::Values(DamagedCase{"Empty", [](const std::string&) { return std::string(); }},
                      DamagedCase{"TruncatedHeader", [](const std::string& g) { return g.substr(0, 5); }},
                      DamagedCase{"TruncatedBlock", [](const std::string& g) { return g.substr(0, g.size() - 7); }},
                      DamagedCase{"NotAByteArray", [](const std::string& g) { return "\x02\x00" + g.substr(2); }},
                      DamagedCase{"FlippedByteInTheBag",
                                  [](const std::string& g) {
                                      std::string d = g;
                                      // Byte 14 lies four bytes into the bag, past the file's
                                      // 10-byte head; flipping bit 0x40 there must fail the load.
                                      d[14] = static_cast<char>(d[14] ^ 0x40);
                                      return d;
                                  }},
                      DamagedCase{"TextWhereABooleanBelongs",
                                  [](const std::string&) {
                                      PropertyBag b;
                                      // Text under a boolean's name fails the whole load instead
                                      // of being converted.
                                      b.writeText("IsGrid", u"True");
                                      return fileOf(b);
                                  }},
                      DamagedCase{"TextWhereANumberBelongs",
                                  [](const std::string&) {
                                      PropertyBag b;
                                      // Likewise text under a number's name fails rather than
                                      // being parsed.
                                      b.writeText("DocumentsAtATime", u"4");
                                      return fileOf(b);
                                  }},
                      DamagedCase{"NegativeDocumentsAtATime",
                                  [](const std::string&) {
                                      PropertyBag b;
                                      b.writeInt32("DocumentsAtATime", -2);
                                      return fileOf(b);
                                  }},
                      DamagedCase{"NegativeCount",
                                  [](const std::string&) {
                                      PropertyBag b;
                                      b.writeInt32("Count", -1);
                                      return fileOf(b);
                                  }},
                      DamagedCase{"CountThatIsNotANumber",
                                  [](const std::string&) {
                                      PropertyBag b;
                                      b.writeText("Count", u"3");
                                      return fileOf(b);
                                  }},
                      DamagedCase{"DamagedRowRecord",
                                  [](const std::string&) {
                                      PropertyBag b = goodBag();
                                      b.writeText("IsGrid", u"");
                                      b.writeInt32("Count", 1);
                                      // Three bytes that are no row record stand under Item1.
                                      b.writeBytes("Item1", ByteBlock{1, 2, 3});
                                      return fileOf(b);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectFileTest, NoFileChangesNothing) {
    Application app;
    app.CurrentProject().StartFolder = u"kept";
    // A missing file is NotFound, not Failed: nothing changes and nothing is logged.
    EXPECT_EQ(LoadProjectFile(mWork / "none.mfs", app), ProjectLoadOutcome::NotFound);
    EXPECT_EQ(app.CurrentProject().StartFolder, u"kept");
    EXPECT_EQ(errorLog(), "");
}

TEST_F(ProjectFileTest, SaveReplacesALongerFileWholeAndFailsCleanly) {
    const auto path = mWork / "p.mfs";
    // A 100000-byte file comes first, so a save that wrote in place without truncating would leave
    // its tail; the new file must be small and still load.
    writeFile(path, std::string(100000, 'z'));
    Application app;
    ASSERT_TRUE(SaveProjectFile(path, app));
    EXPECT_LT(readFile(path).size(), 1000u);
    Application back;
    EXPECT_EQ(LoadProjectFile(path, back), ProjectLoadOutcome::Loaded);

    // The folder does not exist, so the save returns false and the log gives the error number, the
    // procedure and its line.
    EXPECT_FALSE(SaveProjectFile(mWork / "missing" / "p.mfs", app));
    EXPECT_NE(errorLog().find("Error 53 (File not found) in procedure SaveProject at Line No. 20 of Form frmMain- "),
              std::string::npos)
        << errorLog();
}

TEST_F(ProjectFileTest, DefaultsFileLivesInTheProgramFolder) {
    // With a writable program folder, both the path to save and the path to read are default.dat
    // there.
    EXPECT_EQ(defaultsFilePath(), mProgram / "default.dat");
    EXPECT_EQ(defaultsFileToRead(), mProgram / "default.dat");
    Application app;
    app.CurrentProject().FileType = u"*.txt;*.ans;*.asc";
    ASSERT_TRUE(SaveProjectFile(defaultsFilePath(), app));
    Application back;
    ASSERT_EQ(LoadProjectFile(defaultsFileToRead(), back), ProjectLoadOutcome::Loaded);
    EXPECT_EQ(back.CurrentProject().FileType, u"*.txt;*.ans;*.asc");
}

TEST_F(ProjectFileTest, DefaultsFileMovesToTheDataFolderWhenTheProgramFolderIsReadOnly) {
    // The superuser ignores permission bits, so the folder would not act as read-only.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser can write anywhere";
    // Owner read and execute only, so no file can be made in the program folder.
    std::filesystem::permissions(mProgram.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto expected = userDataFolder() / "default.dat";
    EXPECT_EQ(defaultsFilePath(), expected);
    Application app;
    EXPECT_TRUE(SaveProjectFile(defaultsFilePath(), app));
    EXPECT_EQ(defaultsFileToRead(), expected);
    // Write permission is given back so the temporary folder and its contents can be removed.
    std::filesystem::permissions(mProgram.path(), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace tarnwick
