#include "base/GsfSupport.h"

#include <mutex>
#include <string>

#include "base/ErrorLog.h"

namespace tarnwick {
namespace {

// libgsf reports damaged compound files through GLib warnings on standard
// error, which the command line's report and the windows never show; the
// failure itself is reported as "damaged" already, so the detail belongs in
// the error log.
void logToErrorLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    const char* kind = (level & G_LOG_LEVEL_ERROR)      ? "error"
                       : (level & G_LOG_LEVEL_CRITICAL) ? "critical"
                       : (level & G_LOG_LEVEL_WARNING)  ? "warning"
                                                        : "message";
    WriteErrorLog(std::string(domain ? domain : "GLib") + " " + kind + ": " + (message ? message : "") + " ");
}

}  // namespace

const GsfFunctions* ensureGsfReady() {
    const GsfLibrary& library = gsfLibrary();
    if (!library.loaded) return nullptr;
    const GsfFunctions& gsf = library.functions;
    static std::once_flag once;
    std::call_once(once, [&gsf] {
        // Damaged input makes libgsf warn, and misuse on it makes GObject complain; debugging output stays as it was.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                                        G_LOG_LEVEL_MESSAGE | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        // libgsf logs under one domain per module ("libgsf:msole" for compound
        // files), and some of its modules under none (nullptr).
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:open_pkg", "libgsf:tar", "libgsf:zip",
                                   "GLib-GObject", (const char*)nullptr})
            gsf.g_log_set_handler(domain, levels, logToErrorLog, nullptr);
        gsf.gsf_init();
        gsf.g_type_ensure(gsf.gsf_input_memory_get_type());
        gsf.g_type_ensure(gsf.gsf_input_stdio_get_type());
        gsf.g_type_ensure(gsf.gsf_infile_get_type());
        gsf.g_type_ensure(gsf.gsf_infile_msole_get_type());
        gsf.g_type_ensure(gsf.gsf_output_memory_get_type());
        gsf.g_type_ensure(gsf.gsf_outfile_msole_get_type());
    });
    return &gsf;
}

}  // namespace tarnwick
