#include "overlay/platform/x11/window_manager_x11.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace orv {

namespace {

xcb_atom_t atom(xcb_connection_t* conn, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, strlen(name), name), nullptr);
  xcb_atom_t a = XCB_ATOM_NONE;
  if (r) a = r->atom;
  free(r);
  return a;
}

// The value of a property of `window` holding one window or a string.
QByteArray property(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(conn, xcb_get_property(conn, 0, window, name, type, 0, 64), nullptr);
  QByteArray value;
  if (r)
    value = QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                       xcb_get_property_value_length(r));
  free(r);
  return value;
}

}  // namespace

// XWayland names its RandR outputs XWAYLAND0, XWAYLAND1, ... (the XWAYLAND
// extension, a plainer sign, came only with XWayland 23).
bool is_xwayland() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::any_of(screens.begin(), screens.end(),
                     [](QScreen* s) { return s->name().startsWith("XWAYLAND"); });
}

QByteArray window_manager_name(xcb_connection_t* conn, xcb_window_t root) {
  const QByteArray check =
      property(conn, root, atom(conn, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  if (check.size() != sizeof(xcb_window_t)) return QByteArray();
  xcb_window_t wm;
  memcpy(&wm, check.constData(), sizeof wm);
  return property(conn, wm, atom(conn, "_NET_WM_NAME"), atom(conn, "UTF8_STRING"));
}

}  // namespace orv
