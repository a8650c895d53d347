// The programs load OpenSSL's libcrypto, libxlsxwriter, libgsf and ICU's
// i18n library only when a run first needs them: an ordinary run never loads
// them, an encrypted document or a wildcard row does, and a library that
// cannot be loaded names the package to install. The dynamic loader itself
// reports what it loaded (LD_DEBUG).
#include <gtest/gtest.h>

#include <string>

#include "CliRunner.h"
#include "ListRows.h"
#include "base/IcuI18n.h"
#include "lists/workbook/XlsxWriterLibrary.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/crypto/OfficeCrypto.h"
#include "word/crypto/OpenSslLibrary.h"

namespace tarnwick {
namespace {

using testing::CliProcess;
using testing::CliResult;
using testing::ScopedEnv;
using testing::TempFolder;

constexpr const char* kLibraries[] = {"libcrypto.so.3", "libxlsxwriter.so.4", "libgsf-1.so.114", kIcuI18nLibraryFile};

// A replacing run over one document, with the loader's list of the files it loaded on standard error.
CliResult runWithLoaderReport(const TempFolder& dir) {
    ScopedEnv debug("LD_DEBUG", "files");
    ScopedEnv password("TARNWICK_TEST_OPEN", "open sesame");
    CliProcess run({"--no-progress", "--json", "--list", (dir / "list.csv").string(), "--folder",
                    (dir / "docs").string(), "--open-password-env", "TARNWICK_TEST_OPEN"},
                   dir.path());
    return run.wait();
}

bool loaded(const CliResult& run, const char* library) {
    return run.err.find(std::string("file=") + library) != std::string::npos;
}

TEST(FirstUseLoading, AnOrdinaryRunLoadsNoneOfTheLibrariesKeptForLater) {
    TempFolder dir;
    dir.write("list.csv", std::string(testing::kHeadings) + testing::listRow("apple", "pear"));
    std::filesystem::create_directories(dir / "docs");
    testing::writeZip(dir / "docs" / "plain.docx", testing::docxParts("<w:p><w:r><w:t>apple</w:t></w:r></w:p>"));
    const CliResult run = runWithLoaderReport(dir);
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    ASSERT_TRUE(loaded(run, "libpugixml.so.1")) << "the loader's report is missing: " << run.err.substr(0, 2000);
    for (const char* library : kLibraries) EXPECT_FALSE(loaded(run, library)) << library << " loaded at start";
    EXPECT_NE(run.out.find("\"changedFileCount\": 1"), std::string::npos) << run.out;
}

TEST(FirstUseLoading, AnEncryptedDocumentLoadsOpenSslAndIsReplaced) {
    TempFolder dir;
    dir.write("list.csv", std::string(testing::kHeadings) + testing::listRow("apple", "pear"));
    testing::writeZip(dir / "plain.docx", testing::docxParts("<w:p><w:r><w:t>apple</w:t></w:r></w:p>"));
    dir.write("docs/secret.docx",
              word::crypto::encryptPackage(testing::readFile(dir / "plain.docx"), u"open sesame", 10));
    const CliResult run = runWithLoaderReport(dir);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
    EXPECT_TRUE(loaded(run, "libcrypto.so.3"));
    EXPECT_TRUE(loaded(run, "libgsf-1.so.114"));
    EXPECT_FALSE(loaded(run, "libxlsxwriter.so.4"));
    EXPECT_FALSE(loaded(run, kIcuI18nLibraryFile));
    EXPECT_NE(run.out.find("\"changedFileCount\": 1"), std::string::npos) << run.out;
    EXPECT_TRUE(word::crypto::isCompoundFile(testing::readFile(dir / "docs" / "secret.docx"))) << "saved unencrypted";
}

TEST(FirstUseLoading, AWildcardRowLoadsIcusRegularExpressions) {
    TempFolder dir;
    // "p?ar" finds "pear" and "paar"; the replacement proves the search ran.
    dir.write("list.csv", std::string(testing::kHeadings) +
                              "p?ar,fruit,Use Wildcards,True,False,False,False,False,False,False,False,False,False,"
                              "False,False,False\r\n");
    std::filesystem::create_directories(dir / "docs");
    testing::writeZip(dir / "docs" / "plain.docx", testing::docxParts("<w:p><w:r><w:t>a pear</w:t></w:r></w:p>"));
    const CliResult run = runWithLoaderReport(dir);
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    EXPECT_TRUE(loaded(run, kIcuI18nLibraryFile));
    EXPECT_NE(run.out.find("\"changeCount\": 1"), std::string::npos) << run.out;
}

// A file that is missing, or that loads but is another library, leaves
// nothing callable and a reason naming the package to install.
TEST(FirstUseLoading, AnUnloadableLibrarySaysWhichPackageToInstall) {
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c :
         {Case{"libcrypto.so.0-not-installed", "could not be loaded"}, Case{"libm.so.6", "lacks the function "}}) {
        SCOPED_TRACE(c.file);
        const word::crypto::OpenSslLibrary ssl = word::crypto::loadOpenSslLibrary(c.file);
        EXPECT_FALSE(ssl.loaded);
        EXPECT_EQ(ssl.functions.EVP_MD_fetch, nullptr);
        EXPECT_NE(ssl.error.find(c.file), std::string::npos) << ssl.error;
        EXPECT_NE(ssl.error.find("Debian package libssl3"), std::string::npos) << ssl.error;
        EXPECT_NE(ssl.error.find(c.reason), std::string::npos) << ssl.error;

        const workbook::XlsxWriterLibrary lxw = workbook::loadXlsxWriterLibrary(c.file);
        EXPECT_FALSE(lxw.loaded);
        EXPECT_EQ(lxw.functions.workbook_new_opt, nullptr);
        EXPECT_NE(lxw.error.find("Debian package libxlsxwriter4"), std::string::npos) << lxw.error;
        EXPECT_NE(lxw.error.find(c.reason), std::string::npos) << lxw.error;

        const IcuI18nLibrary icu = loadIcuI18nLibrary(c.file);
        EXPECT_FALSE(icu.loaded);
        EXPECT_EQ(icu.functions.uregex_open, nullptr);
        EXPECT_NE(icu.error.find(std::string("Debian package ") + kIcuI18nPackage), std::string::npos) << icu.error;
        EXPECT_NE(icu.error.find(c.reason), std::string::npos) << icu.error;
    }
    // The real ones load whole.
    EXPECT_TRUE(word::crypto::loadOpenSslLibrary(word::crypto::kOpenSslLibraryFile).loaded);
    EXPECT_TRUE(workbook::loadXlsxWriterLibrary(workbook::kXlsxWriterLibraryFile).loaded);
    EXPECT_TRUE(loadIcuI18nLibrary(kIcuI18nLibraryFile).loaded);
}

}  // namespace
}  // namespace tarnwick
