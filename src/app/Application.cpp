#include "app/Application.h"

namespace tarnwick {

// Start-up replaces it with the stored language choice.
std::filesystem::path gLanguageFile = "English.lng";

}  // namespace tarnwick
