// The window that takes the presses on the orbs' cores, on a real X server:
// after every placement the server must hold exactly the cores' pixels as its
// input shape, over the layer it was given, mapped while there are cores and
// unmapped while there are none. A shape the server refused (rectangles out
// of the order they were sent as), a shape left from an earlier placement, or
// a window that moved with the orbs instead of being reshaped shows here.

#include <gtest/gtest.h>

#include <QRegion>
#include <QWidget>
#include <QX11Info>
#include <cstdlib>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "overlay/model/banded_region.h"
#include "overlay/model/drawn_bounds.h"
#include "overlay/platform/x11/core_input_x11.h"

namespace orv::testing {
namespace {

// What the server holds for `win`: its input shape, its place on the root,
// whether it is mapped.
struct Held {
  QRegion input;
  QRect box;
  bool mapped = false;
};

Held held(xcb_connection_t* conn, xcb_window_t win) {
  Held h;
  if (auto* shape = xcb_shape_get_rectangles_reply(
          conn, xcb_shape_get_rectangles(conn, win, XCB_SHAPE_SK_INPUT), nullptr)) {
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(shape);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape); ++i)
      h.input += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    free(shape);
  }
  if (auto* geo = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, win), nullptr)) {
    h.box = QRect(geo->x, geo->y, geo->width, geo->height);
    free(geo);
  }
  if (auto* attrs =
          xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, win), nullptr)) {
    h.mapped = attrs->map_state != XCB_MAP_STATE_UNMAPPED;
    free(attrs);
  }
  return h;
}

TEST(CoreInputWindow, HoldsTheCoresOverTheLayer) {
  xcb_connection_t* conn = QX11Info::connection();
  QWidget layer;
  CoreInputWindow cores(layer, conn);
  const QRect screen(0, 0, 800, 600);
  const QRect second_screen(800, 0, 640, 480);
  // A sequence of placements, each on the one before.
  const struct {
    const char* name;
    QPointF first, second;
    bool none;  // no cores at all
    QRect layer;
  } steps[] = {
      {"split", {100.3, 80.6}, {180.5, 95.2}, false, screen},
      {"both glided a little", {104.8, 83.1}, {183.2, 99.9}, false, screen},
      {"overlapping", {200, 200}, {215.4, 190.6}, false, screen},
      {"merged", {300.5, 300.5}, {300.5, 300.5}, false, screen},
      {"half off the layer", {790, 300}, {300, 300}, false, screen},
      {"none", {}, {}, true, screen},
      {"back, on another screen", {50.2, 60.7}, {120, 60}, false, second_screen},
  };
  xcb_window_t win = XCB_WINDOW_NONE;
  QVector<QRect> rows[2], both, bands;
  for (const auto& s : steps) {
    DrawnBounds b;
    b.orbs[0] = s.first;
    b.orbs[1] = s.second;
    b.core = 17.2;
    b.empty = s.none;
    each_core_rows(b, 1.0, QRect(QPoint(), s.layer.size()), rows);
    both = rows[0] + rows[1];
    banded_union(both, bands);
    cores.place(bands, s.layer);
    xcb_flush(conn);
    const std::vector<xcb_window_t> mapped = CoreInputWindow::mapped();
    ASSERT_EQ(mapped.size(), s.none ? 0u : 1u) << s.name;
    if (s.none) {
      EXPECT_FALSE(held(conn, win).mapped) << s.name;
      continue;
    }
    if (win == XCB_WINDOW_NONE) win = mapped[0];
    EXPECT_EQ(mapped[0], win) << s.name << ": the same window throughout";
    const Held h = held(conn, win);
    EXPECT_TRUE(h.mapped) << s.name;
    EXPECT_EQ(h.box, s.layer) << s.name;
    QRegion want;
    for (const QRect& r : both) want += r;
    EXPECT_FALSE(want.isEmpty()) << s.name;
    EXPECT_TRUE((h.input ^ want).isEmpty()) << s.name << ": the cores' pixels and no others";
  }
}

}  // namespace
}  // namespace orv::testing
