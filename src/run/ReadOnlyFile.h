#pragma once
// Whether a run may write a document. The permission bits decide, not the
// rights of whoever runs: a superuser passes every access() check, yet a
// document its owner marked read-only must stay as it is.
#include <optional>
#include <string>

namespace tarnwick {

// Whether access() is still to be asked: a document the engine opened from
// the same path has asked it already and is read-only when it refused.
enum class AccessCheck { Ask, AskedByEngine };

// Why the file may not be written (its owner has no write bit, the file is
// immutable or append-only, its file system is mounted read-only, or
// access() refuses), or nullopt when it may. A document is written only
// while held: heldFd is its hold's descriptor, asked instead of the path.
std::optional<std::u16string> readOnlyReason(const std::u16string& vFilePath, int heldFd, AccessCheck access);

}  // namespace tarnwick
