/*
 * Gives each test a fresh, uniquely named folder under the system temp directory and passes it to
 * setProgramFolder. The destructor deletes the folder with everything in it. The helpers build
 * paths inside the folder, write files into it and read files back whole.
 */
#pragma once
// A fresh folder per test, removed afterwards; the error log goes there too.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/Paths.h"
#include "base/Utf.h"

namespace tarnwick::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-run-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, hence data(). A failure throws before
        // any folder is registered.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        mPath = pattern;
        setProgramFolder(mPath);
    }
    ~TempFolder() {
        std::error_code ec;
        // Owner permissions are added back first, so a test that made the folder unreadable or
        // unwritable does not block remove_all. The error_code overloads keep the destructor from
        // throwing.
        std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(mPath, ec);
    }
    const std::filesystem::path& path() const { return mPath; }
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }
    std::u16string u16(const std::string& name) const { return text::fromUtf8((mPath / name).string()); }

    // Missing parent folders are created, so names such as "sub/a.docx" work. The full path is
    // returned.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        auto p = mPath / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::filesystem::path mPath;
};

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string.
inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tarnwick::testing
