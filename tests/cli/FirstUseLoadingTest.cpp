// The programs load OpenSSL's libcrypto, libxlsxwriter, libgsf, FreeXL,
// libsodium and ICU's i18n library only when a run first needs them: an ordinary run never loads
// them, an encrypted document or a wildcard row does, and a library that
// cannot be loaded names the package to install. The dynamic loader itself
// reports what it loaded (LD_DEBUG).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRunner.h"
#include "ListRows.h"
#include "base/IcuI18n.h"
#include "lists/workbook/FreeXlLibrary.h"
#include "lists/workbook/XlsxWriterLibrary.h"
#include "project/SodiumLibrary.h"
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

constexpr const char* kLibraries[] = {"libcrypto.so.3",   "libxlsxwriter.so.4",
                                      "libgsf-1.so.114",  workbook::kFreeXlLibraryFile,
                                      kSodiumLibraryFile, kIcuI18nLibraryFile};

// A replacing run (or another, by its options) over one document, with the
// loader's list of the files it loaded on standard error.
CliResult runWithLoaderReport(const TempFolder& dir, std::vector<std::string> options = {}) {
    ScopedEnv debug("LD_DEBUG", "files");
    ScopedEnv password("TARNWICK_TEST_OPEN", "open sesame");
    std::vector<std::string> args{"--no-progress",
                                  "--json",
                                  "--list",
                                  (dir / "list.csv").string(),
                                  "--folder",
                                  (dir / "docs").string(),
                                  "--open-password-env",
                                  "TARNWICK_TEST_OPEN"};
    args.insert(args.end(), options.begin(), options.end());
    CliProcess run(args, dir.path());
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
    // A preview (first: it leaves the document as it was) digests every
    // document it reads, with the program's own SHA-256.
    for (const char* preview : {"--preview", ""}) {
        SCOPED_TRACE(*preview ? preview : "replacing");
        const CliResult run =
            runWithLoaderReport(dir, *preview ? std::vector<std::string>{preview} : std::vector<std::string>{});
        ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
        ASSERT_TRUE(loaded(run, "libpugixml.so.1")) << "the loader's report is missing: " << run.err.substr(0, 2000);
        for (const char* library : kLibraries) EXPECT_FALSE(loaded(run, library)) << library << " loaded at start";
        EXPECT_NE(run.out.find("\"changedFileCount\": 1"), std::string::npos) << run.out;
    }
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
// nothing callable and a reason naming the package to install; the real one
// loads whole.
template <typename Functions>
void checkLoader(LoadedLibrary<Functions> (*load)(const char*), const char* realFile, const std::string& package) {
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c :
         {Case{"libnothing.so.0-not-installed", "could not be loaded"}, Case{"libm.so.6", "lacks the function "}}) {
        SCOPED_TRACE(std::string(realFile) + " as " + c.file);
        const LoadedLibrary<Functions> library = load(c.file);
        EXPECT_FALSE(library.loaded);
        EXPECT_NE(library.error.find(c.file), std::string::npos) << library.error;
        EXPECT_NE(library.error.find("Debian package " + package), std::string::npos) << library.error;
        EXPECT_NE(library.error.find(c.reason), std::string::npos) << library.error;
    }
    EXPECT_TRUE(load(realFile).loaded) << realFile;
}

TEST(FirstUseLoading, AnUnloadableLibrarySaysWhichPackageToInstall) {
    checkLoader(&word::crypto::loadOpenSslLibrary, word::crypto::kOpenSslLibraryFile, word::crypto::kOpenSslPackage);
    checkLoader(&workbook::loadXlsxWriterLibrary, workbook::kXlsxWriterLibraryFile, workbook::kXlsxWriterPackage);
    checkLoader(&workbook::loadFreeXlLibrary, workbook::kFreeXlLibraryFile, workbook::kFreeXlPackage);
    checkLoader(&loadSodiumLibrary, kSodiumLibraryFile, kSodiumPackage);
    checkLoader(&loadIcuI18nLibrary, kIcuI18nLibraryFile, kIcuI18nPackage);
    // What was not loaded holds no function to call by mistake.
    EXPECT_EQ(word::crypto::loadOpenSslLibrary("libm.so.6").functions.EVP_MD_fetch, nullptr);
}

}  // namespace
}  // namespace tarnwick
