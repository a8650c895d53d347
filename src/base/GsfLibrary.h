#pragma once
// libgsf (and the GLib and GObject functions used with it), loaded on first
// use rather than linked: only compound files need it (encrypted documents,
// .xls lists), and linking it with everything it pulls in costs every start
// of the programs about ten milliseconds of dynamic loading.
//
//   const GsfFunctions* gsf = ensureGsfReady();  // base/GsfSupport.h
//   if (gsf == nullptr) fail(gsfLibrary().error);
//   GsfOutput* sink = gsf->gsf_output_memory_new();
//
// The headers only describe the types and give the pointers their types;
// nothing may call a libgsf or GLib function by its own name outside
// decltype, nor use a macro that calls one (the GSF_* casts and type macros,
// G_OBJECT, g_auto).
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <string>

#include "base/LibraryLoader.h"

namespace tarnwick {

// The library file, by its soname; the Debian package that ships it.
inline constexpr const char* kGsfLibraryFile = "libgsf-1.so.114";
inline constexpr const char* kGsfPackage = "libgsf-1-114";

// Drops a GObject reference through the loaded library.
struct GsfUnref {
    decltype(&g_object_unref) unref = nullptr;
    void operator()(void* object) const {
        if (object != nullptr) unref(object);
    }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, GsfUnref>;

// Every GLib, GObject and libgsf function used, each a member named as the function.
#define TARNWICK_GSF_FUNCTIONS(X)  \
    X(g_log_set_handler)           \
    X(g_type_ensure)               \
    X(g_type_check_instance_is_a)  \
    X(g_object_unref)              \
    X(g_error_free)                \
    X(gsf_init)                    \
    X(gsf_infile_get_type)         \
    X(gsf_input_memory_get_type)   \
    X(gsf_input_stdio_get_type)    \
    X(gsf_infile_msole_get_type)   \
    X(gsf_output_memory_get_type)  \
    X(gsf_outfile_msole_get_type)  \
    X(gsf_input_memory_new)        \
    X(gsf_input_stdio_new)         \
    X(gsf_input_size)              \
    X(gsf_input_read)              \
    X(gsf_infile_msole_new)        \
    X(gsf_infile_num_children)     \
    X(gsf_infile_name_by_index)    \
    X(gsf_infile_child_by_index)   \
    X(gsf_infile_child_by_name)    \
    X(gsf_output_memory_new)       \
    X(gsf_output_memory_get_bytes) \
    X(gsf_outfile_msole_new)       \
    X(gsf_outfile_new_child)       \
    X(gsf_output_write)            \
    X(gsf_output_close)            \
    X(gsf_output_size)

struct GsfFunctions {
    TARNWICK_GSF_FUNCTIONS(TARNWICK_LIBRARY_FUNCTION)
    TARNWICK_LIBRARY_RESOLVER(TARNWICK_GSF_FUNCTIONS)

    // An object this code holds one reference to.
    template <typename T>
    GsfPtr<T> own(T* object) const {
        return GsfPtr<T>(object, GsfUnref{g_object_unref});
    }
    // What GSF_IS_INFILE asks, through the loaded library.
    bool isInfile(GsfInput* input) const {
        return g_type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(input), gsf_infile_get_type()) != FALSE;
    }
};

using GsfLibrary = LoadedLibrary<GsfFunctions>;

// Opens the library file and resolves every function; never unloads it. A
// file that is missing or lacks a function gives a library that is not
// loaded, with the reason. Each call opens the file anew: the programs use
// gsfLibrary(), tests name other files.
GsfLibrary loadGsfLibrary(const char* file);

// kGsfLibraryFile, loaded once per process (safe from any thread). Without
// type registration and warning routing: use ensureGsfReady().
const GsfLibrary& gsfLibrary();

}  // namespace tarnwick
