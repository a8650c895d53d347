#pragma once
// Who and when the tracked changes of a run name.
#include <chrono>
#include <string>

#include "model/clsProjectWord.h"

namespace tarnwick {

// The full name of the account running the program (the comment field of the
// password database up to its first comma), else its login name; empty when
// neither can be found.
std::u16string systemUserName();

// The project's revision author, else the account's name, else "Unknown".
std::u16string revisionAuthor(const clsProjectWord& project);

// ISO 8601 in UTC with a final Z, to the second, as revisions carry it.
std::string revisionDate(std::chrono::system_clock::time_point when);

}  // namespace tarnwick
