#include "base/GsfLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace tarnwick {
namespace {

// dlsym on libgsf's handle searches its dependencies too, so GLib's and
// GObject's functions come from the very copies libgsf itself uses.
template <typename F>
void resolve(void* handle, const char* name, F& out, std::string& missing) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (out == nullptr && missing.empty()) missing = name;
}

}  // namespace

GsfLibrary loadGsfLibrary(const char* file) {
    GsfLibrary lib;
    auto unavailable = [&](const std::string& why) {
        lib.error = std::string("Compound files (encrypted documents, Excel 97-2003 workbooks) need the library ") +
                    file + " (Debian package " + kGsfPackage + "), which " + why;
        return lib;
    };
    // Local: the library's symbols stay out of the program's namespace, so
    // nothing else can bind to them by accident.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return unavailable(std::string("could not be loaded: ") + (why ? why : "unknown reason"));
    }
    GsfFunctions& f = lib.functions;
    std::string missing;
    resolve(handle, "g_log_set_handler", f.log_set_handler, missing);
    resolve(handle, "g_type_ensure", f.type_ensure, missing);
    resolve(handle, "g_type_check_instance_is_a", f.type_check_instance_is_a, missing);
    resolve(handle, "g_object_unref", f.object_unref, missing);
    resolve(handle, "g_error_free", f.error_free, missing);
    resolve(handle, "gsf_init", f.init, missing);
    resolve(handle, "gsf_infile_get_type", f.infile_get_type, missing);
    resolve(handle, "gsf_input_memory_get_type", f.input_memory_get_type, missing);
    resolve(handle, "gsf_input_stdio_get_type", f.input_stdio_get_type, missing);
    resolve(handle, "gsf_infile_msole_get_type", f.infile_msole_get_type, missing);
    resolve(handle, "gsf_output_memory_get_type", f.output_memory_get_type, missing);
    resolve(handle, "gsf_outfile_msole_get_type", f.outfile_msole_get_type, missing);
    resolve(handle, "gsf_input_memory_new", f.input_memory_new, missing);
    resolve(handle, "gsf_input_stdio_new", f.input_stdio_new, missing);
    resolve(handle, "gsf_input_size", f.input_size, missing);
    resolve(handle, "gsf_input_read", f.input_read, missing);
    resolve(handle, "gsf_infile_msole_new", f.infile_msole_new, missing);
    resolve(handle, "gsf_infile_num_children", f.infile_num_children, missing);
    resolve(handle, "gsf_infile_name_by_index", f.infile_name_by_index, missing);
    resolve(handle, "gsf_infile_child_by_index", f.infile_child_by_index, missing);
    resolve(handle, "gsf_infile_child_by_name", f.infile_child_by_name, missing);
    resolve(handle, "gsf_output_memory_new", f.output_memory_new, missing);
    resolve(handle, "gsf_output_memory_get_bytes", f.output_memory_get_bytes, missing);
    resolve(handle, "gsf_outfile_msole_new", f.outfile_msole_new, missing);
    resolve(handle, "gsf_outfile_new_child", f.outfile_new_child, missing);
    resolve(handle, "gsf_output_write", f.output_write, missing);
    resolve(handle, "gsf_output_close", f.output_close, missing);
    resolve(handle, "gsf_output_size", f.output_size, missing);
    if (!missing.empty()) {
        // Nothing of it has run yet, so closing it is safe.
        dlclose(handle);
        lib.functions = {};
        return unavailable("lacks the function " + missing + " (a different version is installed)");
    }
    lib.loaded = true;
    return lib;
}

const GsfLibrary& gsfLibrary() {
    static std::once_flag once;
    static GsfLibrary library;
    std::call_once(once, [] { library = loadGsfLibrary(kGsfLibraryFile); });
    return library;
}

}  // namespace tarnwick
