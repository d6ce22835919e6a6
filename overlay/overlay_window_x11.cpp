// Note: Qt's headers (and ours, which use Qt's) come before Xlib's, whose
// macros (None, Bool, KeyPress) break them.
// clang-format off
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <QX11Info>
#include <algorithm>
#include <cstdlib>
#include "overlay/core_input_x11.h"
#include "overlay/overlay_window.h"
#include <X11/Xlib.h>
#include <xcb/xcb.h>
// clang-format on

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

namespace {

// No window manager keeps an override-redirect window on top: a window mapped
// or raised later covers it. So the root's children are watched
// (SubstructureNotify) and the overlays raised again whenever another window is
// mapped or restacked directly above one of the program's own windows; the
// cores' input windows right above them, and the program's other windows (the
// ON/OFF popup) after those, so the popup stays above the layer.
//
// Note: the root is watched on a connection of its own (`watch`), read by the
// GUI thread when it has something, instead of on Qt's, whose event thread
// wakes for every event: the cores' windows move with a gliding orb on every
// frame, and each move comes back as a ConfigureNotify of the root's child. It
// comes while the frame that moved them is still being drawn, so reading it
// mostly wakes nothing.
class X11KeepOnTop final : public KeepOnTop {
 public:
  X11KeepOnTop(const std::vector<QWidget*>& overlays, xcb_connection_t* watch)
      : overlays_(overlays),
        conn_(QX11Info::connection()),
        root_(QX11Info::appRootWindow()),
        watch_(watch),
        readable_(xcb_get_file_descriptor(watch), QSocketNotifier::Read) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watch_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(watch_);
    QObject::connect(&readable_, &QSocketNotifier::activated, [this] { read_events(); });
  }
  ~X11KeepOnTop() override { xcb_disconnect(watch_); }

 private:
  void read_events() {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(watch_)) {
      handle(ev);
      free(ev);
    }
  }

  void handle(const xcb_generic_event_t* ev) {
    switch (ev->response_type & 0x7f) {
      case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
        if (map->event == root_ && !ours(map->window)) raise();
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

  // The program's windows that exist on the server.
  static std::vector<xcb_window_t> own_windows() {
    std::vector<xcb_window_t> out;
    for (QWindow* w : QGuiApplication::allWindows())
      if (w->handle()) out.push_back(static_cast<xcb_window_t>(w->winId()));
    return out;
  }

  static bool ours(xcb_window_t win) {
    if (win == XCB_WINDOW_NONE) return false;
    if (CoreInputWindows::ours(win)) return true;
    const std::vector<xcb_window_t> own = own_windows();
    return std::find(own.begin(), own.end(), win) != own.end();
  }

  void raise() {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    std::vector<xcb_window_t> overlays;
    for (QWidget* w : overlays_) {
      if (!w->windowHandle() || !w->isVisible()) continue;
      overlays.push_back(static_cast<xcb_window_t>(w->winId()));
      xcb_configure_window(conn_, overlays.back(), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    for (xcb_window_t core : CoreInputWindows::mapped())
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
  xcb_connection_t* watch_;
  QSocketNotifier readable_;
};

}  // namespace

std::unique_ptr<KeepOnTop> keep_on_top(const std::vector<QWidget*>& overlays) {
  if (!QX11Info::isPlatformX11()) return nullptr;
  xcb_connection_t* watch = xcb_connect(DisplayString(QX11Info::display()), nullptr);
  if (xcb_connection_has_error(watch)) {
    xcb_disconnect(watch);
    return nullptr;
  }
  return std::make_unique<X11KeepOnTop>(overlays, watch);
}
