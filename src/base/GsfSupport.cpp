#include "base/GsfSupport.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace tarnwick {

void ensureGsfReady() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        g_type_ensure(GSF_INPUT_MEMORY_TYPE);
        g_type_ensure(GSF_INPUT_STDIO_TYPE);
        g_type_ensure(GSF_INFILE_MSOLE_TYPE);
        g_type_ensure(GSF_OUTPUT_MEMORY_TYPE);
        g_type_ensure(GSF_OUTFILE_MSOLE_TYPE);
    });
}

}  // namespace tarnwick
