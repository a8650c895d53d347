#pragma once
// What a save calls with the bytes that are about to replace a document's
// file, before anything on disk changes; an exception it throws fails the
// save and leaves the file as it was. The run's journal keeps its record of
// the document there, so the record is complete before the document changes.
#include <functional>
#include <string_view>

namespace tarnwick::word {

using BeforeReplace = std::function<void(std::string_view newBytes)>;

}  // namespace tarnwick::word
