#pragma once
// A reason the core gave for a document (in English, as its reports keep
// it) in the language of the window, from the language file's
// [FailureReasons] block. A reason the file has no text for, or that the
// core gave in a form no key knows, is shown as the core wrote it: in
// English, never as nothing.
#include <QString>
#include <string>
#include <string_view>

namespace tarnwick::gui {

std::u16string failureText(std::u16string_view reason);
QString failureText(const QString& reason);

}  // namespace tarnwick::gui
