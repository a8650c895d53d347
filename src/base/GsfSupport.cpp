#include "base/GsfSupport.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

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

void ensureGsfReady() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Damaged input makes libgsf warn, and misuse on it makes GObject complain; debugging output stays as it was.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                                        G_LOG_LEVEL_MESSAGE | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        // libgsf logs under one domain per module ("libgsf:msole" for compound
        // files), and some of its modules under none (nullptr).
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:open_pkg", "libgsf:tar", "libgsf:zip",
                                   "GLib-GObject", (const char*)nullptr})
            g_log_set_handler(domain, levels, logToErrorLog, nullptr);
        gsf_init();
        g_type_ensure(GSF_INPUT_MEMORY_TYPE);
        g_type_ensure(GSF_INPUT_STDIO_TYPE);
        g_type_ensure(GSF_INFILE_MSOLE_TYPE);
        g_type_ensure(GSF_OUTPUT_MEMORY_TYPE);
        g_type_ensure(GSF_OUTFILE_MSOLE_TYPE);
    });
}

}  // namespace tarnwick
