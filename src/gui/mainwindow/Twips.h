#pragma once
// The window's measures were laid out in twips; fifteen make one pixel
// (rounded to the nearest).
namespace tarnwick::gui {

constexpr int twips(int value) {
    return (value + 7) / 15;
}

}  // namespace tarnwick::gui
