#pragma once
// The run's flags at the window's edge, read and written on the window's
// thread only: the start buttons set gSearchOnly, and the window gives the
// run its mode from it (a preview sets it too, for the texts of a run that
// changes nothing); the window keeps gNoFiles from the run's result. The run
// itself reads neither (its mode travels in its settings).
namespace tarnwick::gui {

extern bool gSearchOnly;  // the run in progress only searches (or previews)
extern bool gNoFiles;     // the last run had nothing to process

}  // namespace tarnwick::gui
