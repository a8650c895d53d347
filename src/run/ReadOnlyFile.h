#pragma once
// Whether a run may write a document. The permission bits decide, not the
// rights of whoever runs: a superuser passes every access() check, yet a
// document its owner marked read-only must stay as it is.
#include <optional>
#include <string>

namespace tarnwick {

// Why the file may not be written (its owner has no write bit, the file is
// immutable or append-only, its file system is mounted read-only, or
// access() refuses), or nullopt when it may.
std::optional<std::u16string> readOnlyReason(const std::u16string& vFilePath);

}  // namespace tarnwick
