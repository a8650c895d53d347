#pragma once
// The window's measures were laid out in twips; fifteen make one pixel.
namespace tarnwick::gui {

constexpr int twips(int value) {
    return value / 15;
}

}  // namespace tarnwick::gui
