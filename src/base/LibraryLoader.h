#pragma once
// Opens a shared library at run time and looks its functions up by name, for
// the libraries the programs load on first use instead of linking: each
// linked library costs every start its share of dynamic loading, and most
// runs never need the big ones (compound files, encryption, workbooks).
//
//   LoadedLibrary<FooFunctions> loadFoo(const char* file) {
//       LibraryLoader loader(file);
//       FooFunctions f;
//       loader.resolve("foo_open", f.foo_open);
//       return loader.result(f, "Foo files need", "libfoo1");
//   }
//   const LoadedLibrary<FooFunctions>& foo = loadOnce(&loadFoo, "libfoo.so.1");
//
// A library that loaded completely is never closed: its functions may run
// until the process ends, also from static destructors and atexit handlers.
#include <mutex>
#include <string>

namespace tarnwick {

// A library's functions, or why it could not be loaded.
template <typename Functions>
struct LoadedLibrary {
    bool loaded = false;
    Functions functions;  // all set when loaded
    std::string error;    // why not, naming the package to install, when not loaded
};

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

    // finish() as a result: the functions resolved, or none and the message.
    template <typename Functions>
    LoadedLibrary<Functions> result(const Functions& functions, const std::string& need, const char* package) {
        LoadedLibrary<Functions> library;
        if (const std::string why = finish(); !why.empty()) {
            library.error = unavailable(need, mFile.c_str(), package, why);
        } else {
            library.functions = functions;
            library.loaded = true;
        }
        return library;
    }

private:
    void* lookup(const char* name);

    std::string mFile;
    void* mHandle = nullptr;
    std::string mLoadError;
    std::string mMissing;
};

// A table of a library's functions from a list macro LIST(X), one X(name)
// per function: a member per function, typed as the function and named after
// it (after macro expansion, so ICU's versioned names), and resolveAll(),
// which looks every one up by that name.
//
//   #define FOO_FUNCTIONS(X) X(foo_open) X(foo_close)
//   struct FooFunctions {
//       FOO_FUNCTIONS(TARNWICK_LIBRARY_FUNCTION)
//       TARNWICK_LIBRARY_RESOLVER(FOO_FUNCTIONS)
//   };
#define TARNWICK_LIBRARY_STRINGIFY_(x) #x
#define TARNWICK_LIBRARY_STRINGIFY(x) TARNWICK_LIBRARY_STRINGIFY_(x)
#define TARNWICK_LIBRARY_FUNCTION(name) decltype(&::name) name = nullptr;
#define TARNWICK_LIBRARY_RESOLVE_ONE(name) loader.resolve(TARNWICK_LIBRARY_STRINGIFY(name), name);
#define TARNWICK_LIBRARY_RESOLVER(LIST)      \
    void resolveAll(LibraryLoader& loader) { \
        LIST(TARNWICK_LIBRARY_RESOLVE_ONE)   \
    }

// Opens file and resolves a table made with the macros above; `need` and
// `package` make the message when it cannot (see unavailable()).
template <typename Functions>
LoadedLibrary<Functions> loadLibrary(const char* file, const std::string& need, const char* package) {
    LibraryLoader loader(file);
    Functions functions;
    functions.resolveAll(loader);
    return loader.result(functions, need, package);
}

// load(file), once per process and safe from any thread; the result stays
// for the life of the process. One library per kind of Functions.
template <typename Functions>
const LoadedLibrary<Functions>& loadOnce(LoadedLibrary<Functions> (*load)(const char*), const char* file) {
    static std::once_flag once;
    static LoadedLibrary<Functions> library;
    std::call_once(once, [&] { library = load(file); });
    return library;
}

}  // namespace tarnwick
