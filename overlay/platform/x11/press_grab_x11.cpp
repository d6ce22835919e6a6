#include <QX11Info>

#include <xcb/xcb.h>

#include "overlay/platform/press_grab.h"

namespace orv {

void end_press_grab() {
  if (!QX11Info::isPlatformX11()) return;
  xcb_connection_t* conn = QX11Info::connection();
  // Only this client's own grab ends: the core's implicit one.
  xcb_ungrab_pointer(conn, XCB_CURRENT_TIME);
  xcb_flush(conn);
}

}  // namespace orv
