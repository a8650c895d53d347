#include "lists/workbook/XlsReader.h"

#include <cstdint>
#include <span>
#include <string>

#include "base/ChildProcess.h"
#include "base/GsfSupport.h"
#include "base/Paths.h"
#include "lists/workbook/BiffRecords.h"
#include "lists/workbook/SheetTransfer.h"
#include "lists/workbook/Workbook.h"

namespace tarnwick::workbook {
namespace {

// A reader that has not answered within a minute is taken to hang.
constexpr std::chrono::seconds kReaderTimeLimit{60};
// The file is read whole for the corrections, as a list file is.
constexpr size_t kMaxXlsFile = 256u << 20;

}  // namespace

std::optional<WorkbookError> readXls(const std::filesystem::path& path, Sheet& out) {
    out = Sheet{};
    // The corrections after FreeXL's read need libgsf; without it the cells
    // would come in wrong, so the import fails, saying what to install.
    if (ensureGsfReady() == nullptr) return WorkbookError{kErrWorkbook, gsfLibrary().error};
    std::vector<uint8_t> file;
    if (auto err = readWholeFile(path, file, kMaxXlsFile)) return err;

    std::string answer;
    const ChildProcessRun run{helperProgram(kXlsReaderProgram), {path.string()}, kReaderTimeLimit};
    if (auto failure = runChildProcess(run, answer)) {
        // A reader that is missing is a broken installation, which its
        // description names; one that crashed or hung met a file it cannot read.
        if (failure->kind == ChildProcessFailure::Kind::NotStarted)
            return WorkbookError{kErrWorkbook, failure->description};
        return kReaderFailed;
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(answer.data()), answer.size());
    if (auto err = decodeSheetTransfer(bytes, out)) {
        out = Sheet{};
        return err;
    }
    restoreFromRecords({reinterpret_cast<const char*>(file.data()), file.size()}, out);
    return std::nullopt;
}

}  // namespace tarnwick::workbook
