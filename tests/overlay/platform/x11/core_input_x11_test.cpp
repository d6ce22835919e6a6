// The window that takes the presses on the orbs' cores, on a real X server:
// after every placement the server must hold exactly the cores' pixels as its
// input shape, over the layer it was given, mapped while there are cores and
// unmapped while there are none. A shape the server refused (rectangles out
// of the order they were sent as), a shape left from an earlier placement, or
// a window that moved with the orbs instead of being reshaped shows here.
// With windows of their own (XWayland under GNOME Shell), each core's window
// must lie on its core and hold exactly that core's pixels, drawn on (an
// InputOutput window of 32 bits, whose pixels can be transparent).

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

// What the server holds for `win`: its input shape (on the root), its place
// on the root, whether it is mapped, its class and depth.
struct Held {
  QRegion input;
  QRect box;
  bool mapped = false;
  uint16_t window_class = 0;
  uint8_t depth = 0;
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
    h.depth = geo->depth;
    free(geo);
  }
  h.input.translate(h.box.topLeft());
  if (auto* attrs =
          xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, win), nullptr)) {
    h.mapped = attrs->map_state != XCB_MAP_STATE_UNMAPPED;
    h.window_class = attrs->_class;
    free(attrs);
  }
  return h;
}

// A sequence of placements, each on the one before.
struct Step {
  const char* name;
  QPointF first, second;
  bool none;  // no cores at all
  QRect layer;
};
const QRect screen(0, 0, 800, 600);
const QRect second_screen(800, 0, 640, 480);
const Step steps[] = {
    {"split", {100.3, 80.6}, {180.5, 95.2}, false, screen},
    {"both glided a little", {104.8, 83.1}, {183.2, 99.9}, false, screen},
    {"overlapping", {200, 200}, {215.4, 190.6}, false, screen},
    {"merged", {300.5, 300.5}, {300.5, 300.5}, false, screen},
    {"half off the layer", {790, 300}, {300, 300}, false, screen},
    {"none", {}, {}, true, screen},
    {"back, on another screen", {50.2, 60.7}, {120, 60}, false, second_screen},
};

// Places `cores` for step `s`: each core's pixels in `rows`; returns both.
QVector<QRect> place(CoreInputWindow& cores, const Step& s, QVector<QRect> (&rows)[2]) {
  DrawnBounds b;
  b.orbs[0] = s.first;
  b.orbs[1] = s.second;
  b.core = 17.2;
  b.empty = s.none;
  each_core_rows(b, 1.0, QRect(QPoint(), s.layer.size()), rows);
  QVector<QRect> both = rows[0] + rows[1], bands;
  banded_union(both, bands);
  cores.place(rows, bands, s.layer);
  xcb_flush(QX11Info::connection());
  return both;
}

TEST(CoreInputWindow, HoldsTheCoresOverTheLayer) {
  xcb_connection_t* conn = QX11Info::connection();
  QWidget layer;
  CoreInputWindow cores(layer, conn);
  xcb_window_t win = XCB_WINDOW_NONE;
  QVector<QRect> rows[2];
  for (const Step& s : steps) {
    const QVector<QRect> both = place(cores, s, rows);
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
    EXPECT_EQ(h.window_class, XCB_WINDOW_CLASS_INPUT_ONLY) << s.name;
    QRegion want;
    for (const QRect& r : both) want += r;
    want.translate(s.layer.topLeft());
    EXPECT_FALSE(want.isEmpty()) << s.name;
    EXPECT_TRUE((h.input ^ want).isEmpty()) << s.name << ": the cores' pixels and no others";
  }
}

TEST(CoreInputWindow, GivesEachCoreAWindowOfItsOwn) {
  xcb_connection_t* conn = QX11Info::connection();
  QWidget layer;
  CoreInputWindow cores(layer, conn);
  cores.own_surfaces();
  QVector<QRect> rows[2];
  for (const Step& s : steps) {
    const QVector<QRect> both = place(cores, s, rows);
    const std::vector<xcb_window_t> mapped = CoreInputWindow::mapped();
    // Each core with pixels on the layer has its window.
    std::vector<QRegion> want;
    for (const QVector<QRect>& core : rows) {
      QRegion r;
      for (const QRect& row : core) r += row;
      if (!r.isEmpty()) want.push_back(r.translated(s.layer.topLeft()));
    }
    ASSERT_EQ(mapped.size(), want.size()) << s.name;
    for (size_t i = 0; i < want.size(); ++i) {
      const Held h = held(conn, mapped[i]);
      EXPECT_TRUE(h.mapped) << s.name;
      EXPECT_EQ(h.window_class, XCB_WINDOW_CLASS_INPUT_OUTPUT) << s.name;
      EXPECT_EQ(h.depth, 32) << s.name << ": its pixels can be transparent";
      const QRect core = want[i].boundingRect();
      EXPECT_TRUE(h.box.contains(core) && core.adjusted(-1, -1, 1, 1).contains(h.box))
          << s.name << ": as large as its core, within a pixel";
      EXPECT_TRUE((h.input ^ want[i]).isEmpty())
          << s.name << ": core " << i << "'s pixels and no others";
    }
  }
}

}  // namespace
}  // namespace orv::testing
