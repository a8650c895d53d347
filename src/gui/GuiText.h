#pragma once
// The window edge of the core's types: UTF-16 texts and paths.
#include <QString>
#include <filesystem>
#include <string>

namespace tarnwick::gui {

inline QString qs(const std::u16string& text) {
    return QString::fromStdU16String(text);
}
inline std::u16string u16(const QString& text) {
    return text.toStdU16String();
}
inline QString qs(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}
inline std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}
// The file name shown for a path: the part after its last separator.
inline QString afterLastSeparator(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace tarnwick::gui
