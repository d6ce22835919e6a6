// The frames the watcher puts on a real X server itself (Xvfb without a
// compositing manager, so the window's pixels land on the screen over the black
// root as they are): after every step of a scene the screen must show exactly
// what a full repaint of the same fields shows, the glide, the split, the
// bubble, the state changes, the switch off and on included. A frame that
// missed a pixel, left one behind, pushed it before the window's shape let it
// in, or lost one to an exposure shows here. The scene runs on the screen's own
// visual and on a translucent one (a compositing manager that composites
// nothing has the server copy the layer onto the screen), the window made
// again on the other visual twice on the way: both must show the same pixels.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QX11Info>
#include <cstdlib>
#include <string>

#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "overlay/platform/frame_push.h"
#include "overlay/platform/x11/frame_connection_x11.h"
#include "tests/support/repaint_scene.h"

namespace orv::testing {
namespace {

// The screen under `window`, as 0xRRGGBB per pixel. Read on the connection the
// window's frames went out on, so it comes after all of them.
QImage screen_under(const QWidget& window) {
  xcb_connection_t* c = FrameConnection::of_pixels(static_cast<xcb_window_t>(window.winId()));
  const QRect g = window.geometry();
  xcb_get_image_reply_t* reply =
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, QX11Info::appRootWindow(),
                                        g.x(), g.y(), g.width(), g.height(), ~0u),
                          nullptr);
  EXPECT_NE(reply, nullptr);
  QImage img(g.size(), QImage::Format_RGB32);
  if (reply) {
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < g.height(); ++y)
      for (int x = 0; x < g.width(); ++x) {
        const uint8_t* px = data + (static_cast<size_t>(y) * g.width() + x) * 4;
        img.setPixel(x, y, qRgb(px[2], px[1], px[0]));
      }
  }
  free(reply);
  return img;
}

// The depth of `window`'s native window.
int depth_of(const QWidget& window) {
  xcb_connection_t* c = QX11Info::connection();
  xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(
      c, xcb_get_geometry(c, static_cast<xcb_window_t>(window.winId())), nullptr);
  const int depth = geo ? geo->depth : 0;
  free(geo);
  return depth;
}

// A compositing manager that composites nothing: it owns the screen's
// _NET_WM_CM_S<n> selection, so the program takes its windows for blended,
// and leaves the X server to copy a translucent window onto the screen
// itself, as it does with no compositing manager at all.
class IdleCompositor {
 public:
  ~IdleCompositor() { stop(); }
  void start() {
    conn_ = xcb_connect(nullptr, nullptr);
    const xcb_window_t win = xcb_generate_id(conn_);
    xcb_create_window(conn_, 0, win, QX11Info::appRootWindow(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string name = "_NET_WM_CM_S" + std::to_string(QX11Info::appScreen());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        conn_, xcb_intern_atom(conn_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_set_selection_owner(conn_, win, atom->atom, XCB_CURRENT_TIME);
    free(atom);
    free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
  }
  // The selection goes with the client.
  void stop() {
    if (conn_) xcb_disconnect(conn_);
    conn_ = nullptr;
  }
  bool running() const { return conn_ != nullptr; }

 private:
  xcb_connection_t* conn_ = nullptr;
};

class FramePushTest : public RepaintSceneTest {
 protected:
  FramePushTest() {
    w.show();
    for (int i = 0; i < 200 && !(w.windowHandle() && w.windowHandle()->isExposed()); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The greeting comes GREETING_DELAY_MS after the watcher was made, in real
    // time: let it come now and clear it, or on a loaded machine it lands in
    // the middle of the scripted scene and pushes a bubble no step asked for.
    QElapsedTimer made;
    made.start();
    while (made.elapsed() < Watcher::GREETING_DELAY_MS + 200)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    w.say_text.clear();
    w.say_until = 0;
    w.last_say = 0;
    settle();
  }

  // Lets queued work (an exposure's push) run and the server catch up.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    xcb_flush(QX11Info::connection());
  }

  QImage on_screen() {
    settle();
    return screen_under(w);
  }

  // A full repaint of the same fields, over black: what the screen must show.
  QImage full_repaint() {
    const QImage img = full_repaint_of(w, ref);
    QImage out(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);  // premultiplied: its colour over black
        out.setPixel(x, y, qRgb(qRed(p), qGreen(p), qBlue(p)));
      }
    return out;
  }
};

class FramePushVisualTest : public FramePushTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Starts or stops the compositor and waits for the layer to be made again.
  void compositor_comes(bool comes) {
    if (comes)
      compositor.start();
    else
      compositor.stop();
    const int want = comes ? 32 : 24;
    QElapsedTimer waited;
    waited.start();
    while (depth_of(w) != want && waited.elapsed() < 3000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(depth_of(w), want);
  }

  IdleCompositor compositor;
};

TEST_P(FramePushVisualTest, TheScreenShowsAFullRepaintAfterEveryStep) {
  if (!QX11Info::isPlatformX11()) GTEST_SKIP() << "needs an X server";
  ASSERT_EQ(depth_of(w), 24) << "no compositing manager: the screen's own visual";
  if (GetParam()) compositor_comes(true);
  std::vector<SceneStep> steps = scene();
  // The layer is made again on the other visual with a bubble up, and again
  // while switched off.
  const auto comes_or_goes = [this] { compositor_comes(!compositor.running()); };
  insert_after(steps, "the frames with the bubble",
               {"the compositor comes or goes", comes_or_goes});
  insert_after(steps, "spoken and switched off",
               {"the compositor comes or goes while switched off", comes_or_goes});
  for (const SceneStep& s : steps) {
    s.act();
    // A frame is pushed as it is made: a change after the step's last frame
    // reaches the screen with the next step's frames, and is checked there.
    if (s.after_frame) continue;
    const QImage want = full_repaint();
    EXPECT_EQ(first_difference(on_screen(), want), "") << s.name;
  }
}

INSTANTIATE_TEST_SUITE_P(FromEitherVisual, FramePushVisualTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Composited" : "NotComposited";
                         });

// A plain window of its own with a pusher whose frames paint the whole window
// in `colour` and push squares of it.
class SquaresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QX11Info::isPlatformX11()) GTEST_SKIP() << "needs an X server";
    window.setGeometry(0, 0, 400, 60);
    push = make_frame_push(window, [this](QPainter& p) { p.fillRect(0, 0, 400, 60, colour); });
    ASSERT_NE(push, nullptr);
    window.show();
    for (int i = 0; i < 200 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    frames = FrameConnection::of_pixels(static_cast<xcb_window_t>(window.winId()));
  }

  static QRect square(int i) { return QRect(10 + i * 60, 10, 40, 40); }

  // One frame: square `i` in `c`.
  void push_square(int i, QColor c) {
    colour = c;
    RepaintBoxes boxes;
    boxes.add(square(i));
    push->push(boxes);
  }

  // Waits until the server has handled every frame sent.
  void sync() { free(xcb_get_input_focus_reply(frames, xcb_get_input_focus(frames), nullptr)); }

  // Whether square `i` shows `c` on the screen, at its corners and centre.
  void expect_square(const QImage& shown, int i, QColor c) {
    const QRect at = square(i);
    for (const QPoint p : {at.topLeft(), at.center(), at.bottomRight()})
      EXPECT_EQ(QColor(shown.pixel(p)), c)
          << "square " << i << " at (" << p.x() << ", " << p.y() << ")";
  }

  QWidget window;
  QColor colour;
  std::unique_ptr<FramePush> push;
  xcb_connection_t* frames = nullptr;
};

// While the server is held up (another client grabs it), frames keep coming:
// none may wait for the server, and none may be painted into memory the server
// has still to read for an earlier frame. Each frame pushes one square in a
// colour of its own; once the server reads again, every square must show its
// own frame's colour. A frame painted over an earlier one's pixels before the
// server read them shows its colour in the earlier square.
TEST_F(SquaresTest, WhileTheServerIsBehindEachSquareKeepsItsFramesColour) {
  // Frames of this size first with the server reading, so that what a frame
  // keeps for its pixels is there and known to the server before it stops.
  for (int i = 0; i < 4; ++i) {
    push_square(i, Qt::white);
    sync();
  }
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(other));
  xcb_grab_server(other);
  free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  const std::vector<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
  for (size_t i = 0; i < colours.size(); ++i) push_square(static_cast<int>(i), colours[i]);
  xcb_ungrab_server(other);
  xcb_flush(other);

  const QImage shown = screen_under(window);
  for (size_t i = 0; i < colours.size(); ++i) expect_square(shown, static_cast<int>(i), colours[i]);
  xcb_disconnect(other);
}

// A window over the pushed one, shaped as two squares apart, goes away: the
// server exposes both squares (one Expose event each, which Qt reads as one
// series) and both must be pushed again from the last frame.
TEST_F(SquaresTest, WhatAClosedWindowUncoversIsPushedAgain) {
  RepaintBoxes both;
  both.add(square(0));
  both.add(square(2));
  colour = Qt::red;
  push->push(both);
  sync();

  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(other));
  const xcb_window_t cover = xcb_generate_id(other);
  const uint32_t values[] = {0xffffff, 1};  // white, override-redirect
  xcb_create_window(other, XCB_COPY_FROM_PARENT, cover, QX11Info::appRootWindow(), 0, 0, 400, 60, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  const xcb_rectangle_t holes[] = {{0, 0, 60, 60}, {120, 0, 60, 60}};
  xcb_shape_rectangles(other, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                       cover, 0, 0, 2, holes);
  xcb_map_window(other, cover);
  free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  expect_square(screen_under(window), 0, Qt::white);
  xcb_destroy_window(other, cover);
  free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  xcb_disconnect(other);

  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const QImage shown = screen_under(window);
  expect_square(shown, 0, Qt::red);
  expect_square(shown, 2, Qt::red);
}

}  // namespace
}  // namespace orv::testing
