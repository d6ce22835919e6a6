// Note: Qt's headers (and ours, which use Qt's) come before Xlib's, whose
// macros (None, Bool, KeyPress) break them.
// clang-format off
#include <QGuiApplication>
#include <QScreen>
#include <QX11Info>
#include <chrono>
#include "overlay/pointer_source.h"
#include <X11/Xlib.h>
#include <xcb/xcb.h>
// clang-format on

namespace {

// Asks the X server where the pointer is (QueryPointer) on a connection of its
// own, one sample ahead: each sample takes the answer to the question the
// sample before it sent, and sends the next. The answer has long arrived by
// then and waits in the connection, which no thread waits on, so a sample
// neither waits for the server nor is woken by its answer. A move is seen by
// the sample after the one it follows at the latest, whether a device made it
// or a warp (XWarpPointer, `xdotool mousemove`), which no event reports. The
// watcher samples before it eases, so the frame shows the pointer of the same
// moment as when each sample asked and waited.
class X11Pointer final : public PointerSource {
 public:
  X11Pointer(xcb_connection_t* conn, xcb_window_t root) : conn_(conn), root_(root) {}
  ~X11Pointer() override {
    if (asked_) discard();
    xcb_disconnect(conn_);
  }

  QPoint pos() override {
    if (asked_) discard();
    ask();
    return answer();
  }

  QPoint sample() override {
    // An answer older than a sample and a half (the samples stopped while
    // switched off, or a frame came late) would show a stale place.
    if (asked_ && Clock::now() - asked_at_ > MAX_AGE) discard();
    if (!asked_) ask();
    const QPoint p = answer();
    ask();
    return p;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds MAX_AGE{24};

  void ask() {
    cookie_ = xcb_query_pointer(conn_, root_);
    xcb_flush(conn_);
    asked_ = true;
    asked_at_ = Clock::now();
  }

  void discard() {
    xcb_discard_reply(conn_, cookie_.sequence);
    asked_ = false;
  }

  // The pending answer, in Qt's device-independent pixels; the last one when
  // the server gave none.
  QPoint answer() {
    asked_ = false;
    xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(conn_, cookie_, nullptr);
    if (r) {
      last_ = logical(QPoint(r->root_x, r->root_y));
      free(r);
    }
    return last_;
  }

  // As QCursor::pos maps the server's pixels: Qt 5 scales each screen about
  // its top-left corner, which keeps its place; a point on no screen is taken
  // on the primary one.
  static QPoint logical(QPoint native) {
    QScreen* on = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens()) {
      const QRect g = s->geometry();
      if (QRect(g.topLeft(), g.size() * s->devicePixelRatio()).contains(native)) {
        on = s;
        break;
      }
    }
    if (!on) return native;
    const QPoint origin = on->geometry().topLeft();
    return (native - origin) / on->devicePixelRatio() + origin;
  }

  xcb_connection_t* conn_;
  xcb_window_t root_;
  xcb_query_pointer_cookie_t cookie_{};
  bool asked_ = false;
  Clock::time_point asked_at_;
  QPoint last_;
};

}  // namespace

std::unique_ptr<PointerSource> make_pointer_source() {
  if (QX11Info::isPlatformX11() && QX11Info::display()) {
    int screen = 0;
    xcb_connection_t* conn = xcb_connect(DisplayString(QX11Info::display()), &screen);
    if (!xcb_connection_has_error(conn)) {
      xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
      for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
      if (it.rem) return std::make_unique<X11Pointer>(conn, it.data->root);
    }
    xcb_disconnect(conn);
  }
  return make_qt_pointer_source();
}
