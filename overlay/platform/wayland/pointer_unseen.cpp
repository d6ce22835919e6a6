#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include "overlay/platform/wayland/gnome_extension.h"
#include "overlay/platform/wayland/pointer_routes.h"
#include "overlay/platform/x11/qt_from_x.h"

namespace orv {

namespace {

// Where the compositor tells no client where the pointer is (sway and the
// other wlroots compositors), it is seen only over a surface it sends to a
// client the program can ask:
//  - the program's own windows (on the layer, its input region: the cores),
//    whose pointer events Qt hands the program. The pointer mostly leaves a
//    core because the orb moves off to follow it, not because it moved: so it
//    is taken to stay where it was last seen there, and the companion, seeing
//    it no more, goes on patrol after the rest as it would after any;
//  - XWayland's windows: XWayland follows the pointer while it is over one of
//    them, and QueryPointer gives its place. Once the pointer has left them
//    for a native window XWayland keeps the last place but takes the pointer
//    for over its root alone (no child window): that place is stale at once,
//    as only the pointer's own move leaves an X window.
// XWayland is asked a sample ahead, on a connection of its own that asks for
// no events, so that a sample never waits for it.
class UnseenPointer final : public QObject, public PointerSource {
 public:
  UnseenPointer() {
    if (qEnvironmentVariableIsSet("DISPLAY")) {
      int screen = 0;
      x_ = xcb_connect(nullptr, &screen);
      xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x_));
      for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
      if (xcb_connection_has_error(x_) || !it.rem) {
        xcb_disconnect(x_);
        x_ = nullptr;
      } else {
        root_ = it.data->root;
      }
    }
    qApp->installEventFilter(this);
  }
  ~UnseenPointer() override {
    if (x_) xcb_disconnect(x_);
  }

  QPoint pos() override {
    if (x_ && seen_by_ != Seen::own) {
      if (asked_) take(xcb_query_pointer_reply(x_, question_, nullptr));
      asked_ = false;
      take(xcb_query_pointer_reply(x_, xcb_query_pointer(x_, root_), nullptr));
    }
    return at();
  }

  QPoint sample() override {
    if (x_) {
      void* reply = nullptr;
      if (asked_ && xcb_poll_for_reply(x_, question_.sequence, &reply, nullptr)) {
        asked_ = false;
        take(static_cast<xcb_query_pointer_reply_t*>(reply));
      }
      if (!asked_) {
        question_ = xcb_query_pointer(x_, root_);
        asked_ = true;
        xcb_flush(x_);
      }
    }
    return at();
  }

  bool knows() const override { return seen_by_ != Seen::none; }

 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    // A window's events, not also its widgets' copies of them.
    if (!target->isWindowType()) return false;
    switch (e->type()) {
      case QEvent::Enter:
        seen(Seen::own, static_cast<QEnterEvent*>(e)->screenPos().toPoint());
        over_own_ = true;
        break;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
        seen(Seen::own, static_cast<QMouseEvent*>(e)->screenPos().toPoint());
        over_own_ = true;
        break;
      case QEvent::Leave: over_own_ = false; break;
      default: break;
    }
    return false;
  }

 private:
  // Who saw the pointer last, where it was then.
  enum class Seen { none, own, x };

  QPoint at() const { return at_; }

  void seen(Seen by, QPoint at) {
    seen_by_ = by;
    at_ = at;
  }

  // An answer (nullptr: none, the connection broke).
  void take(xcb_query_pointer_reply_t* reply) {
    if (reply && reply->same_screen && reply->child != XCB_NONE) {
      // On Qt's own Wayland platform its coordinates are the compositor's
      // logical ones, which are XWayland's pixels too.
      const QPoint p(reply->root_x, reply->root_y);
      if (!over_own_) seen(Seen::x, on_xcb_ ? qt_from_x(p) : p);
    } else if (seen_by_ == Seen::x) {
      seen_by_ = Seen::none;
    }
    free(reply);
  }

  const bool on_xcb_ = QGuiApplication::platformName() == QLatin1String("xcb");
  xcb_connection_t* x_ = nullptr;  // XWayland, where the session has it
  xcb_window_t root_ = XCB_NONE;
  xcb_query_pointer_cookie_t question_{};
  bool asked_ = false;
  bool over_own_ = false;  // over one of the program's windows now
  Seen seen_by_ = Seen::none;
  QPoint at_;
};

}  // namespace

std::unique_ptr<PointerSource> make_unseen_pointer_source() {
  // The program's own layer through XWayland holds the pointer wherever it is
  // on every compositor but mutter (which alone gives the layer's surface the
  // X input shape): XWayland then always knows it, and the X11 source serves.
  if (QGuiApplication::platformName() == QLatin1String("xcb") && !gnome_desktop()) return nullptr;
  return std::make_unique<UnseenPointer>();
}

}  // namespace orv
