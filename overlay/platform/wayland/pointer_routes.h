#pragma once
// The ways a Wayland compositor may tell the program where the pointer is.
// Each returns nullptr where its compositor is not the one in use.

#include <memory>

#include "overlay/platform/pointer_source.h"

namespace orv {

// KWin: a script of the program's own, loaded over D-Bus, sends the pointer.
std::unique_ptr<PointerSource> make_kwin_pointer_source();
// GNOME Shell: the project's shell extension publishes it over D-Bus.
std::unique_ptr<PointerSource> make_gnome_pointer_source();
// Hyprland: its IPC socket answers `cursorpos`.
std::unique_ptr<PointerSource> make_hyprland_pointer_source();
// Any other compositor (sway and the other wlroots ones): where the pointer
// is can be known only while it is over a window the program sees it on.
std::unique_ptr<PointerSource> make_unseen_pointer_source();

// The first of the above that serves, in a Wayland session; nullptr outside one.
std::unique_ptr<PointerSource> make_wayland_pointer_source();

}  // namespace orv
