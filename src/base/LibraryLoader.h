#pragma once
// Opens a shared library at run time and looks its functions up by name, for
// the libraries the programs load on first use instead of linking: each
// linked library costs every start its share of dynamic loading, and most
// runs never need the big ones (compound files, encryption, workbooks).
//
//   LibraryLoader loader("libfoo.so.1");
//   loader.resolve("foo_open", functions.foo_open);
//   ...
//   if (auto why = loader.finish(); !why.empty()) fail(why);
//
// A library that loaded completely is never closed: its functions may run
// until the process ends, also from static destructors and atexit handlers.
#include <string>

namespace tarnwick {

class LibraryLoader {
public:
    // Opens file (a soname, found as the dynamic loader finds linked
    // libraries) with its symbols kept out of the program's namespace.
    explicit LibraryLoader(const char* file);
    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    // Looks name up in the library and what it depends on; a missing
    // function leaves out null and is remembered.
    template <typename F>
    void resolve(const char* name, F& out) {
        out = reinterpret_cast<F>(lookup(name));
    }

    // Empty when the library opened and had every function asked for; else
    // why not ("could not be loaded: ...", "lacks the function ... "), and
    // the library is closed again (nothing of it has run yet).
    std::string finish();

    // The message for a user: what needs the library ("Encrypted documents
    // need"), its file and the Debian package to install, then the reason
    // finish() gave.
    static std::string unavailable(const std::string& need, const char* file, const char* package,
                                   const std::string& why);

private:
    void* lookup(const char* name);

    void* mHandle = nullptr;
    std::string mLoadError;
    std::string mMissing;
};

}  // namespace tarnwick
