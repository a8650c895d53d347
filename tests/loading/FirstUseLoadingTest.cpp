// libgsf is loaded when a compound file is first touched, not at start: a
// program linking the whole core (as this one does, without libgsf) opens
// and saves ordinary documents without it. Each process loads it once, so
// this program holds only this test.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "base/CompoundFile.h"
#include "base/GsfLibrary.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

bool isLoaded(const char* file) {
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

TEST(FirstUseLoading, LibgsfWaitsForTheFirstCompoundFile) {
    ASSERT_FALSE(isLoaded(kGsfLibraryFile)) << "loaded at start";

    TempFolder dir;
    const auto plain = dir / "plain.docx";
    testing::writeZip(plain, testing::docxParts("<w:p><w:r><w:t>text</w:t></w:r></w:p>"));
    {
        word::Document document(plain, u"", u"");
        document.Save();
    }
    EXPECT_FALSE(isLoaded(kGsfLibraryFile)) << "loaded by an ordinary document";

    std::string bytes;
    std::vector<CompoundEntry> back;
    ASSERT_FALSE(writeCompoundFile({{{"EncryptionInfo"}, false, "info"}}, bytes));
    ASSERT_FALSE(readCompoundFile(bytes, back));
    EXPECT_TRUE(isLoaded(kGsfLibraryFile));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].data, "info");
}

}  // namespace
}  // namespace tarnwick
