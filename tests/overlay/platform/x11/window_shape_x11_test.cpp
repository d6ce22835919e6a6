// The layer's shape keeper on a real X server: once the layer is shown it asks
// for no Expose events (every frame draws all that is drawn, and a gliding orb
// would otherwise bring a dozen a frame), and asks again while it is unmapped.
// A layer shown partly under another window is first exposed as a series of
// rectangles; Qt reads a series that has arrived as one event, so a keeper
// that waited for the series' last event kept them coming.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <QX11Info>
#include <cstdlib>

#include <xcb/xcb.h>

#include "overlay/model/drawn_bounds.h"
#include "overlay/platform/window_shape.h"

namespace orv::testing {
namespace {

bool asks_exposures(const QWidget& w) {
  xcb_connection_t* conn = QX11Info::connection();
  auto* attrs = xcb_get_window_attributes_reply(
      conn, xcb_get_window_attributes(conn, static_cast<xcb_window_t>(w.winId())), nullptr);
  const bool asks = attrs && (attrs->your_event_mask & XCB_EVENT_MASK_EXPOSURE);
  free(attrs);
  return asks;
}

// Lets every event the server has sent reach Qt's queue before any is handled.
void settle() {
  xcb_connection_t* conn = QX11Info::connection();
  free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Whether the layer comes to ask for Expose events (`asks`) within a few
// seconds. Qt's own thread reads the server's events and hands them on: the
// answer to a question asked after them does not mean the GUI thread has
// them yet, and on a loaded machine settle() may return before they came.
bool comes_to_ask(const QWidget& w, bool asks) {
  QElapsedTimer waited;
  waited.start();
  while (asks_exposures(w) != asks && waited.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return asks_exposures(w) == asks;
}

TEST(WindowShapeX11, ShownTheLayerAsksForNoExposures) {
  if (!QX11Info::isPlatformX11()) GTEST_SKIP() << "needs an X server";
  QWidget layer;
  layer.setGeometry(0, 0, 400, 300);
  const std::unique_ptr<WindowShape> shape = make_window_shape(layer);
  const DrawnBounds orbs =
      companion_bounds({120.4, 150.6}, {180.2, 110.3}, 12, 12, GuardState::guard, 0, {});
  layer.winId();
  shape->follow(orbs, true, QX11Info::isCompositingManagerRunning());
  // Made after the layer, so above it: what the layer shows around it comes
  // as several rectangles.
  xcb_connection_t* conn = QX11Info::connection();
  const xcb_window_t above = xcb_generate_id(conn);
  const uint32_t override_redirect = 1;
  xcb_create_window(conn, XCB_COPY_FROM_PARENT, above, QX11Info::appRootWindow(), 100, 100, 60, 40,
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_OVERRIDE_REDIRECT, &override_redirect);
  xcb_map_window(conn, above);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first shown" : "shown again");
    layer.show();
    for (int i = 0; i < 200 && !layer.windowHandle()->isExposed(); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    EXPECT_TRUE(comes_to_ask(layer, false));
    layer.hide();
    EXPECT_TRUE(comes_to_ask(layer, true));
  }
  xcb_destroy_window(conn, above);
}

}  // namespace
}  // namespace orv::testing
