#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <QX11Info>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include "overlay/platform/overlay_window.h"
#include "overlay/platform/x11/compositor_watch_x11.h"
#include "overlay/platform/x11/core_input_x11.h"
#include "overlay/platform/x11/xwayland_wake_x11.h"

namespace orv {

// An override-redirect window: the window manager never sees it, so it is on
// every workspace, never framed, tiled, moved or resized, and in no taskbar or
// pager, and XWayland compositors show it as they show menus.
// Note: override-redirect instead of a managed window that asks to stay on top
// and on every desktop, because window managers disagree on the managed one:
// i3 wraps it in an unshaped floating container (the screen turns black) and
// places it 8 px low, weston's XWayland gives a utility window no view, and
// several refuse "sticky" for a window transient for Qt's client leader.
Qt::WindowFlags overlay_window_flags() {
  return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
         Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint;
}

// Asks a compositing manager never to stop blending the window and show it as
// it is ("unredirect" it, as it may a window covering the screen that it takes
// for opaque, a full-screen game's). mutter takes an override-redirect window
// whose pixels it has not read yet for opaque, and keeps it so: the desktop
// around the companion then shows black for good. 2: never.
void keep_blended(QWidget& window) {
  if (!QX11Info::isPlatformX11()) return;
  xcb_connection_t* conn = QX11Info::connection();
  const char name[] = "_NET_WM_BYPASS_COMPOSITOR";
  xcb_intern_atom_reply_t* hint =
      xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, sizeof name - 1, name), nullptr);
  if (!hint) return;
  const uint32_t never = 2;
  xcb_change_property(conn, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      hint->atom, XCB_ATOM_CARDINAL, 32, 1, &never);
  free(hint);
}

namespace {

// No window manager keeps an override-redirect window on top: a window mapped
// or raised later covers it. So the root's children are watched
// (SubstructureNotify) and the overlays raised again whenever another window is
// mapped or restacked directly above one of the program's own windows; the
// cores' input windows right above them, and the program's other windows (the
// ON/OFF popup) after those, so the popup stays above the layer.
// Note: watched on a connection of its own instead of Qt's, because Qt drops a
// ConfigureNotify when another one reported to the same window follows in its
// queue: on the root that is any window's, so while some window moves (one
// being dragged, another program's that glides) the restack of another window
// above ours may go unseen.
class X11KeepOnTop final : public KeepOnTop {
 public:
  explicit X11KeepOnTop(const std::vector<QWidget*>& overlays)
      : overlays_(overlays),
        conn_(QX11Info::connection()),
        root_(QX11Info::appRootWindow()),
        id_base_(xcb_get_setup(conn_)->resource_id_base),
        id_mask_(xcb_get_setup(conn_)->resource_id_mask),
        watch_(xcb_connect(DisplayString(QX11Info::display()), nullptr)) {
    if (xcb_connection_has_error(watch_)) return;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watch_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(watch_);
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(watch_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { read(); });
  }
  ~X11KeepOnTop() override {
    notifier_.reset();
    xcb_disconnect(watch_);
  }

 private:
  void read() {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(watch_)) {
      handle(ev);
      free(ev);
    }
  }

  void handle(const xcb_generic_event_t* ev) {
    switch (ev->response_type & 0x7f) {
      case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
        if (map->event != root_) break;
        if (!ours(map->window)) {
          raise();
        } else if (qt_window(map->window)) {
          wake_.mapped();
          // A layer made again (on another visual) is mapped above the cores'
          // input windows, which go back above it.
          if (overlay(map->window)) raise();
        }
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* conf = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
        if (conf->event == root_ && !ours(conf->window) && ours(conf->above_sibling)) raise();
        break;
      }
      default: break;
    }
  }

  // Whether the program's connection made `win`, by its id: a window is named
  // by the client that creates it, from the range the server gave that client.
  // Note: by the range instead of the windows alive now, because a window
  // manager may restack another window right above one of ours that is gone
  // by the time the event is read: sway raises the window it gives the focus
  // back to just above the ON/OFF popup that has just closed, and the cores
  // left below it lose their presses to it.
  bool ours(xcb_window_t win) const {
    return win != XCB_WINDOW_NONE && (win & ~id_mask_) == id_base_;
  }

  // Whether `win` is one of the program's Qt windows (the layers, the popup),
  // not a core's input window.
  static bool qt_window(xcb_window_t win) {
    const QWindowList all = QGuiApplication::allWindows();
    return std::any_of(all.begin(), all.end(), [win](QWindow* w) {
      return w->handle() && static_cast<xcb_window_t>(w->winId()) == win;
    });
  }

  bool overlay(xcb_window_t win) const {
    return std::any_of(overlays_.begin(), overlays_.end(), [win](QWidget* w) {
      return w->windowHandle() && static_cast<xcb_window_t>(w->winId()) == win;
    });
  }

  void raise() {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    std::vector<xcb_window_t> overlays;
    for (QWidget* w : overlays_) {
      if (!w->windowHandle() || !w->isVisible()) continue;
      overlays.push_back(static_cast<xcb_window_t>(w->winId()));
      xcb_configure_window(conn_, overlays.back(), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    for (xcb_window_t core : CoreInputWindow::mapped())
      xcb_configure_window(conn_, core, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    for (QWindow* w : QGuiApplication::allWindows()) {
      if (!w->handle() || !w->isVisible()) continue;
      const auto win = static_cast<xcb_window_t>(w->winId());
      if (std::find(overlays.begin(), overlays.end(), win) == overlays.end())
        xcb_configure_window(conn_, win, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(conn_);
  }

  std::vector<QWidget*> overlays_;
  xcb_connection_t* conn_;
  xcb_window_t root_;
  uint32_t id_base_, id_mask_;
  xcb_connection_t* watch_;  // sees the root's children come and go
  std::unique_ptr<QSocketNotifier> notifier_;
  XWaylandWake wake_{conn_, root_, overlays_};
};

}  // namespace

std::unique_ptr<BlendWatch> watch_blending(std::function<void()> changed) {
  if (!QX11Info::isPlatformX11()) return nullptr;
  return std::make_unique<CompositorWatch>(std::move(changed));
}

std::unique_ptr<KeepOnTop> keep_on_top(const std::vector<QWidget*>& overlays) {
  if (!QX11Info::isPlatformX11()) return nullptr;
  return std::make_unique<X11KeepOnTop>(overlays);
}

}  // namespace orv
