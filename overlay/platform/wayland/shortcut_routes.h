#pragma once
// The ways a Wayland desktop may bind Ctrl+Alt+P for the program. Each
// returns nullptr where its desktop is not the one in use or refuses.

#include <functional>
#include <memory>

#include "overlay/platform/desktop_shortcut.h"

namespace orv {

using Pressed = std::function<void()>;

// KDE: a KGlobalAccel component of the program's own.
std::unique_ptr<DesktopShortcut> bind_kglobalaccel_shortcut(Pressed pressed);
// GNOME Shell: the project's shell extension grabs the accelerator.
std::unique_ptr<DesktopShortcut> bind_gnome_shortcut(Pressed pressed);
// sway: a `bindsym` sent over its IPC, removed again at exit.
std::unique_ptr<DesktopShortcut> bind_sway_shortcut(Pressed pressed);
// The xdg-desktop-portal's GlobalShortcuts, where a desktop binds it.
std::unique_ptr<DesktopShortcut> bind_portal_shortcut(Pressed pressed);

}  // namespace orv
