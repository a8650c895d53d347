#pragma once
// A preview report read back for the run that makes what it approved, and
// the digests a preview records of what it was made with: the list (every
// row with its options) and the settings that decide which documents are
// processed and how they change. The approving run must be given the same.
#include <memory>
#include <optional>
#include <string>

#include "run/Approval.h"
#include "run/Shard.h"

namespace tarnwick {
class Entries;
class clsProjectWord;
}  // namespace tarnwick

namespace tarnwick::cli {

std::string listDigest(const Entries& rows);
std::string optionsDigest(const clsProjectWord& project, const Shard& shard);

struct PreviewFile {
    std::string listDigest;
    std::string optionsDigest;
    std::shared_ptr<Approval> approval;
};

// nullopt with the reason in error when the file is no preview report that
// can be trusted whole (unreadable, not JSON, not a preview, a replacement
// without its row, place, number, texts or a document without its digest).
std::optional<PreviewFile> readPreview(const std::string& path, std::string& error);

}  // namespace tarnwick::cli
