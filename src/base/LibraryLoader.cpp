#include "base/LibraryLoader.h"

#include <dlfcn.h>

namespace tarnwick {

LibraryLoader::LibraryLoader(const char* file) : mFile(file) {
    // Local: the library's symbols stay out of the program's namespace, so
    // nothing else can bind to them by accident.
    mHandle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr) {
        const char* why = dlerror();
        mLoadError = std::string("could not be loaded: ") + (why ? why : "unknown reason");
    }
}

void* LibraryLoader::lookup(const char* name) {
    if (mHandle == nullptr) return nullptr;
    // dlsym on the handle searches the library's dependencies too, so their
    // functions come from the very copies the library itself uses.
    void* found = dlsym(mHandle, name);
    if (found == nullptr && mMissing.empty()) mMissing = name;
    return found;
}

std::string LibraryLoader::finish() {
    if (mHandle == nullptr) return mLoadError;
    if (mMissing.empty()) return {};
    dlclose(mHandle);
    mHandle = nullptr;
    return "lacks the function " + mMissing + " (a different version is installed)";
}

std::string LibraryLoader::unavailable(const std::string& need, const char* file, const char* package,
                                       const std::string& why) {
    return need + " the library " + file + " (Debian package " + package + "), which " + why;
}

}  // namespace tarnwick
