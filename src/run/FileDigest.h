#pragma once
// The SHA-256 of a document's bytes, as a preview records it and a run that
// takes the preview's approvals checks it.
#include <string>
#include <string_view>

namespace tarnwick {

// Lower-case hex. Throws word::EngineError when OpenSSL cannot be loaded.
std::string sha256Hex(std::string_view bytes);

}  // namespace tarnwick
