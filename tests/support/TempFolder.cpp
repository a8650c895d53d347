/*
 * Creates a uniquely named folder under the system temp folder and removes it, with everything in
 * it, in the destructor. With ProgramFolder the new folder also becomes the program folder.
 * writeFile and readFile move whole files as bytes. ScopedEnv sets or unsets an environment
 * variable and restores the earlier state when destroyed.
 */
#include "support/TempFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/Paths.h"
#include "base/Utf.h"

namespace tarnwick::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder(Use use) {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-test-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so pattern then holds the path of the
    // folder it created.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
    if (use == ProgramFolder) setProgramFolder(mPath);
}

TempFolder::~TempFolder() {
    // Tests take permissions away to provoke failures; removal needs them back.
    std::error_code ec;
    // Errors go to ec, so the destructor never throws. Owner permissions are added back only on
    // the top folder, not on folders inside it.
    fs::permissions(mPath, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(mPath, ec);
}

std::u16string TempFolder::u16(const std::string& name) const {
    return text::fromUtf8((mPath / name).string());
}

fs::path TempFolder::write(const std::string& name, std::string_view bytes) const {
    fs::path p = mPath / name;
    writeFile(p, bytes);
    return p;
}

void writeFile(const fs::path& file, std::string_view bytes) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    // trunc replaces an existing file whole, and binary mode writes the bytes unchanged.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file gives a stream that fails at once, so the result is empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name) {
    // Saved before the change so the destructor can restore it. A variable set to an empty value
    // counts as set and comes back empty.
    if (const char* old = std::getenv(name)) mOld = old, mHadOld = true;
    // A null value unsets the variable for the object's life.
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (mHadOld)
        ::setenv(mName.c_str(), mOld.c_str(), 1);
    else
        ::unsetenv(mName.c_str());
}

}  // namespace tarnwick::testing
