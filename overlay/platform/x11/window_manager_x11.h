#pragma once
// What the program's windows are shown by: an XWayland server, and the
// window manager that runs on the X server, by the name it gives itself.

#include <QByteArray>

#include <xcb/xcb.h>

namespace orv {

// Whether Qt's X server is an XWayland one.
bool is_xwayland();

// The name the window manager gives itself on its check window ("Weston WM",
// "GNOME Shell", ...), or nothing where none runs. Asked anew at every call:
// the window manager of an XWayland started on demand may come after the
// program.
QByteArray window_manager_name(xcb_connection_t* conn, xcb_window_t root);

}  // namespace orv
