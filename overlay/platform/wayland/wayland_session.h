#pragma once
// Whether the program runs in a Wayland session, whichever of Qt's platforms
// it draws with there (its own Wayland one, or xcb through XWayland).

namespace orv {

bool wayland_session();

}  // namespace orv
