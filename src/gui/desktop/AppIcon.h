#pragma once
// The program's icon, drawn from one set of shapes: rendered as PNG for the
// fixed sizes of an icon theme and written as SVG for its scalable folder, so
// the sizes cannot drift apart.
#include <QByteArray>
#include <vector>

namespace tarnwick::gui {

// The square pixel sizes an icon theme looks for first (hicolor's usual set).
const std::vector<int>& appIconSizes();

QByteArray appIconPng(int size);
QByteArray appIconSvg();

}  // namespace tarnwick::gui
