// The frames the watcher puts on a real X server itself (Xvfb without a
// compositing manager, so the window's pixels land on the screen over the black
// root as they are): after every step of a scene the screen must show exactly
// what a full repaint of the same fields shows, the glide, the split, the
// bubble, the state changes, the switch off and on included. A frame that
// missed a pixel, left one behind, pushed it before the window's shape let it
// in, or lost one to an exposure shows here.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <QX11Info>
#include <functional>
#include <string>

#include <xcb/xcb.h>

#include "overlay/line_tables.h"
#include "overlay/shared_timer.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

class FramePushTest : public WatcherTest {
 protected:
  FramePushTest() {
    stop_timers();
    ref.rng = std::make_unique<ScriptedRandom>();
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

  // Frames are driven by hand; a timer firing while the test waits for the
  // server would make the scene unscripted. (Switching on starts them again.)
  void stop_timers() {
    for (SharedTimer* t : {w.timer, w.mouse_timer, w.scan_timer}) t->stop();
  }

  // Lets queued work (an exposure's push) run and the server catch up.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    xcb_flush(QX11Info::connection());
  }

  // The screen under the watcher's window, as 0xRRGGBB per pixel. Read on the
  // connection the frames went out on, so it comes after all of them.
  QImage on_screen() {
    settle();
    xcb_connection_t* c = QX11Info::connection();
    const QRect g = w.geometry();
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

  Watcher ref;
};

TEST_F(FramePushTest, TheScreenShowsAFullRepaintAfterEveryStep) {
  if (!QX11Info::isPlatformX11()) GTEST_SKIP() << "needs an X server";
  auto frames = [this](int n) {
    for (int i = 0; i < n; ++i) {
      clock.advance_ms(16);
      w.tick();
    }
  };
  auto point_at = [this](int x, int y) {
    w.mx = x;
    w.my = y;
    w.last_move = now_ms();
  };
  w.patrol_forced = false;
  w.last_move = now_ms();
  const struct Step {
    const char* name;
    std::function<void()> act;
  } steps[] = {
      {"first frame", [&] { frames(1); }},
      {"glide toward the pointer",
       [&] {
         point_at(200, 150);
         frames(4);
       }},
      {"split apart",
       [&] {
         w.sep_target = 22;
         frames(4);
       }},
      {"warn adds the pulse ring",
       [&] {
         w._hold_state("warn", 10);
         frames(2);
       }},
      {"a finding spoken",
       [&] {
         w.last_say = 0;
         w.say(QString::fromUtf8("<b>ALERT</b> · 203.0.113.9"));
         frames(2);
       }},
      {"alert while the bubble is up",
       [&] {
         w._hold_state("alert", 10);
         frames(2);
       }},
      {"merge while gliding",
       [&] {
         w.sep_target = 0;
         point_at(600, 420);
         frames(6);
       }},
      {"bubble ends",
       [&] {
         clock.advance_ms(Watcher::BUBBLE_SHOW_MS);
         frames(1);
       }},
      {"bubble at the top edge",
       [&] {
         point_at(40, 0);
         w.say_patrol(QString::fromUtf8(SAY_LINES[1]));
         frames(8);
       }},
      {"back to the pointer",
       [&] {
         point_at(700, 500);
         w._reset_to_mouse();
         frames(1);
       }},
      {"guard drops the pulse ring",
       [&] {
         w._set_state("guard");
         frames(2);
       }},
      {"switched off",
       [&] {
         w.say_patrol("<b>OFF</b>");
         frames(1);
         w.apply(false);
       }},
      {"switched on again",
       [&] {
         w.apply(true);
         stop_timers();
         frames(1);
       }},
      {"a long glide",
       [&] {
         point_at(900, 700);
         frames(20);
       }},
  };
  for (const Step& s : steps) {
    s.act();
    const QImage want = full_repaint();
    EXPECT_EQ(first_difference(on_screen(), want), "") << s.name;
  }
}

}  // namespace
}  // namespace orv::testing
