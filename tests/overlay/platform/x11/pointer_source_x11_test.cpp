// The pointer as the X11 source reads it on a real X server, beside what Qt's
// QCursor::pos reads there, at the scale factor the test is run with: each
// place must come out the same, in device-independent pixels, from the sample
// after the move on, and at once from pos().

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QX11Info>
#include <chrono>
#include <thread>

#include <xcb/xcb.h>

#include "overlay/platform/pointer_source.h"

namespace orv {

namespace {

// Moves the pointer as a warp does (no device event reports it) and waits
// until the server has done so.
void warp_to(QPoint native) {
  xcb_connection_t* c = QX11Info::connection();
  xcb_warp_pointer(c, XCB_WINDOW_NONE, QX11Info::appRootWindow(), 0, 0, 0, 0,
                   static_cast<int16_t>(native.x()), static_cast<int16_t>(native.y()));
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

TEST(PointerSourceX11, ReadsWhatQtReadsAtMostOneSampleLate) {
  if (!QX11Info::isPlatformX11()) GTEST_SKIP() << "needs an X server";
  std::unique_ptr<PointerSource> source = make_pointer_source();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize native = screen->geometry().size() * screen->devicePixelRatio();
  // Odd and even device pixels, the corners included: where a fractional
  // factor rounds one way or the other.
  const QPoint places[] = {{0, 0},
                           {1, 1},
                           {101, 57},
                           {native.width() / 2, native.height() / 2},
                           {native.width() - 1, native.height() - 1},
                           {333, native.height() - 2}};
  QPoint before = source->pos();
  for (const QPoint& p : places) {
    warp_to(p);
    const QPoint qt = QCursor::pos();
    const QPoint first = source->sample();
    EXPECT_TRUE(first == before || first == qt)
        << "native (" << p.x() << ", " << p.y() << "): first sample (" << first.x() << ", "
        << first.y() << ")";
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    const QPoint second = source->sample();
    EXPECT_EQ(second, qt) << "native (" << p.x() << ", " << p.y() << ")";
    before = second;
  }
  for (const QPoint& p : places) {
    warp_to(p);
    EXPECT_EQ(source->pos(), QCursor::pos()) << "native (" << p.x() << ", " << p.y() << ")";
  }
}

TEST(PointerSourceX11, ALateSampleAsksAfresh) {
  if (!QX11Info::isPlatformX11()) GTEST_SKIP() << "needs an X server";
  std::unique_ptr<PointerSource> source = make_pointer_source();
  warp_to({10, 10});
  source->sample();  // asks ahead at (10, 10)
  warp_to({200, 150});
  // As after a pause (switched off): the answer asked for long ago is stale.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(source->sample(), QCursor::pos());
}

}  // namespace

}  // namespace orv
