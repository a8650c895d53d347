#include "base/GsfLibrary.h"

#include "base/LibraryLoader.h"

namespace tarnwick {

GsfLibrary loadGsfLibrary(const char* file) {
    LibraryLoader loader(file);
    GsfFunctions f;
    loader.resolve("g_log_set_handler", f.log_set_handler);
    loader.resolve("g_type_ensure", f.type_ensure);
    loader.resolve("g_type_check_instance_is_a", f.type_check_instance_is_a);
    loader.resolve("g_object_unref", f.object_unref);
    loader.resolve("g_error_free", f.error_free);
    loader.resolve("gsf_init", f.init);
    loader.resolve("gsf_infile_get_type", f.infile_get_type);
    loader.resolve("gsf_input_memory_get_type", f.input_memory_get_type);
    loader.resolve("gsf_input_stdio_get_type", f.input_stdio_get_type);
    loader.resolve("gsf_infile_msole_get_type", f.infile_msole_get_type);
    loader.resolve("gsf_output_memory_get_type", f.output_memory_get_type);
    loader.resolve("gsf_outfile_msole_get_type", f.outfile_msole_get_type);
    loader.resolve("gsf_input_memory_new", f.input_memory_new);
    loader.resolve("gsf_input_stdio_new", f.input_stdio_new);
    loader.resolve("gsf_input_size", f.input_size);
    loader.resolve("gsf_input_read", f.input_read);
    loader.resolve("gsf_infile_msole_new", f.infile_msole_new);
    loader.resolve("gsf_infile_num_children", f.infile_num_children);
    loader.resolve("gsf_infile_name_by_index", f.infile_name_by_index);
    loader.resolve("gsf_infile_child_by_index", f.infile_child_by_index);
    loader.resolve("gsf_infile_child_by_name", f.infile_child_by_name);
    loader.resolve("gsf_output_memory_new", f.output_memory_new);
    loader.resolve("gsf_output_memory_get_bytes", f.output_memory_get_bytes);
    loader.resolve("gsf_outfile_msole_new", f.outfile_msole_new);
    loader.resolve("gsf_outfile_new_child", f.outfile_new_child);
    loader.resolve("gsf_output_write", f.output_write);
    loader.resolve("gsf_output_close", f.output_close);
    loader.resolve("gsf_output_size", f.output_size);
    return loader.result(f, "Compound files (encrypted documents, Excel 97-2003 workbooks) need", kGsfPackage);
}

const GsfLibrary& gsfLibrary() {
    return loadOnce(&loadGsfLibrary, kGsfLibraryFile);
}

}  // namespace tarnwick
