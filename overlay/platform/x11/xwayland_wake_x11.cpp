#include "overlay/platform/x11/xwayland_wake_x11.h"

#include <QApplication>
#include <QByteArray>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include <xcb/shape.h>

#include "overlay/platform/x11/window_manager_x11.h"

namespace orv {

namespace {

// When the windows mapped are drawn, counted from their map: the first wake
// once their first frame is usually there, the later ones for a loaded machine
// or a compositor slow to take the new surface.
constexpr int WAKE_AFTER_MS[] = {150, 600, 2000};

// The arrow of the X cursor font (XC_left_ptr): it looks like the pointer it
// stands in for during the instant it shows.
constexpr uint16_t LEFT_PTR = 68;

// weston's window manager names itself so on its check window. Other XWayland
// compositors (sway, mutter, KWin) draw a new window without help, so they are
// spared the cursor's flash. Asked at every map, since the window manager of
// an XWayland started on demand may come after the program.
bool weston_manages(xcb_connection_t* conn, xcb_window_t root) {
  return window_manager_name(conn, root) == "Weston WM";
}

}  // namespace

XWaylandWake::XWaylandWake(xcb_connection_t* conn, xcb_window_t root,
                           const std::vector<QWidget*>& overlays)
    : conn_(conn), root_(root), overlays_(overlays), xwayland_(is_xwayland()) {
  if (!xwayland_) return;
  const xcb_font_t font = xcb_generate_id(conn_);
  xcb_open_font(conn_, font, 6, "cursor");
  cursor_ = xcb_generate_id(conn_);
  xcb_create_glyph_cursor(conn_, cursor_, font, font, LEFT_PTR, LEFT_PTR + 1, 0, 0, 0, 0xffff,
                          0xffff, 0xffff);
  xcb_close_font(conn_, font);
}

XWaylandWake::~XWaylandWake() {
  if (!xwayland_) return;
  xcb_free_cursor(conn_, cursor_);
  if (gc_ != XCB_NONE) xcb_free_gc(conn_, gc_);
  xcb_flush(conn_);
}

void XWaylandWake::mapped() {
  if (!xwayland_ || !weston_manages(conn_, root_)) return;
  for (int ms : WAKE_AFTER_MS) QTimer::singleShot(ms, this, [this] { wake(); });
}

void XWaylandWake::wake() {
  if (QApplication::activePopupWidget()) {
    for (QWidget* w : overlays_) {
      if (!w->isVisible()) continue;
      const auto win = static_cast<xcb_window_t>(w->winId());
      // A pixel inside the window's shape (drawing outside it damages
      // nothing), copied onto itself: nothing changes but the damage the
      // compositor sees.
      xcb_shape_get_rectangles_reply_t* r = xcb_shape_get_rectangles_reply(
          conn_, xcb_shape_get_rectangles(conn_, win, XCB_SHAPE_SK_BOUNDING), nullptr);
      if (gc_ == XCB_NONE) {
        // Made on the layer, whose depth (32, with alpha) a copy needs.
        gc_ = xcb_generate_id(conn_);
        const uint32_t no_exposures = 0;
        xcb_create_gc(conn_, gc_, win, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
      }
      if (r && r->rectangles_len > 0) {
        const xcb_rectangle_t at = xcb_shape_get_rectangles_rectangles(r)[0];
        xcb_copy_area(conn_, win, win, gc_, at.x, at.y, at.x, at.y, 1, 1);
      }
      free(r);
      break;
    }
  } else {
    // Released at once: only a press landing between the two requests would
    // be lost to it. A grab held by another client refuses it, and the next
    // wake tries again.
    xcb_grab_pointer(conn_, 1, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                     cursor_, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(conn_, XCB_CURRENT_TIME);
  }
  xcb_flush(conn_);
}

}  // namespace orv
