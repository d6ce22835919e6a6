// The pointer where the compositor tells no program where it is: known only
// over an X window (XWayland answers QueryPointer with the child window the
// pointer is in, and with none once it has left XWayland's windows; a plain X
// server, tests/support/on_xvfb.sh, answers alike for a pointer over its root)
// or over one of the program's own windows (Qt's events on it).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>
#include <functional>

#include <xcb/xcb.h>

#include "overlay/platform/wayland/pointer_routes.h"

namespace orv::testing {
namespace {

// Samples until `done` holds: an answer is taken by the sample after the one
// that asked; fails the test after a generous while.
bool sample_until(PointerSource& source, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    source.sample();
    if (done()) return true;
    if (t.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// Another program's X window, and the pointer moved as a device moves it.
class XDesk {
 public:
  XDesk() : conn(xcb_connect(nullptr, nullptr)) {
    root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    window = xcb_generate_id(conn);
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, root, 100, 100, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(conn, window);
    xcb_aux_sync();
  }
  ~XDesk() { xcb_disconnect(conn); }
  void pointer_to(int x, int y) {
    xcb_warp_pointer(conn, XCB_NONE, root, 0, 0, 0, 0, x, y);
    xcb_aux_sync();
  }

  xcb_connection_t* const conn;
  xcb_window_t root = XCB_NONE;
  xcb_window_t window = XCB_NONE;

 private:
  void xcb_aux_sync() { free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr)); }
};

TEST(PointerUnseenTest, KnownOverAnXWindowOnly) {
  XDesk x;
  const std::unique_ptr<PointerSource> source = make_unseen_pointer_source();
  ASSERT_TRUE(source);
  static const struct {
    QPoint at;
    bool known;
  } cases[] = {
      {{150, 150}, true}, {{600, 500}, false}, {{101, 101}, true},
      {{99, 150}, false}, {{299, 249}, true},  {{300, 249}, false},
  };
  for (const auto& c : cases) {
    x.pointer_to(c.at.x(), c.at.y());
    EXPECT_TRUE(sample_until(
        *source,
        [&] { return source->knows() == c.known && (!c.known || source->sample() == c.at); }))
        << c.at.x() << "," << c.at.y() << (c.known ? " known" : " unknown");
    // pos() asks at once.
    x.pointer_to(c.at.x(), c.at.y() + 1);
    if (c.known && c.at.y() + 1 < 250) {
      EXPECT_EQ(source->pos(), c.at + QPoint(0, 1));
    }
  }
}

TEST(PointerUnseenTest, KnownWhileOverTheProgramsOwnWindow) {
  XDesk x;
  x.pointer_to(600, 500);  // over no X window
  const std::unique_ptr<PointerSource> source = make_unseen_pointer_source();
  ASSERT_TRUE(source);
  ASSERT_TRUE(sample_until(*source, [&] { return !source->knows(); }));
  QWindow own;
  own.setGeometry(400, 300, 100, 100);
  own.show();
  QEnterEvent enter(QPointF(10, 20), QPointF(10, 20), QPointF(410, 320));
  QCoreApplication::sendEvent(&own, &enter);
  EXPECT_TRUE(source->knows());
  EXPECT_EQ(source->sample(), QPoint(410, 320));
  QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), QPointF(30, 40), QPointF(430, 340),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&own, &move);
  EXPECT_EQ(source->sample(), QPoint(430, 340));
  EXPECT_EQ(source->pos(), QPoint(430, 340));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&own, &leave);
  EXPECT_FALSE(source->knows());
}

}  // namespace
}  // namespace orv::testing
