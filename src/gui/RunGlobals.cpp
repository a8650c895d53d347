/*
 * Defines both run flags, each false until a window sets it.
 */
#include "gui/RunGlobals.h"

namespace tarnwick::gui {

bool gSearchOnly = false;
bool gNoFiles = false;

}  // namespace tarnwick::gui
