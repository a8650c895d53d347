#pragma once
// A temporary folder for one test, removed with everything in it afterwards,
// and the small file helpers the tests use beside it.
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnwick::testing {

class TempFolder {
public:
    enum Use {
        Plain,
        // Also the program folder, so the error log and settings of the code
        // under test land in it.
        ProgramFolder,
    };

    explicit TempFolder(Use use = Plain);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return mPath; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return mPath / p; }
    // The path of a file inside, as the program's UTF-16 strings hold it.
    std::u16string u16(const std::string& name) const;
    // Writes a file inside (creating folders) and returns its path.
    std::filesystem::path write(const std::string& name, std::string_view bytes) const;

private:
    std::filesystem::path mPath;
};

// Creates the parent folders; throws when the file cannot be written.
void writeFile(const std::filesystem::path& file, std::string_view bytes);
// Empty when the file is missing: callers compare against what they expect.
std::string readFile(const std::filesystem::path& file);

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::string mOld;
    bool mHadOld = false;
};

}  // namespace tarnwick::testing
