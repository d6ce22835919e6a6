// Note: Qt's headers come before Xlib's, whose macros (None, Bool, KeyPress)
// break them.
// clang-format off
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QX11Info>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XKB.h>
#include <xcb/xcb.h>
// clang-format on

#include <initializer_list>
#include <vector>

#include "overlay/platform/key_state.h"
#include "overlay/platform/wayland/layer_shell.h"

namespace orv {

namespace {

// A connection of its own to the server of `display` on which the server
// reports every key going down or up (XInput2 raw key events, from 2.1 on
// whatever is grabbed), or none.
struct RawKeyEvents {
  Display* display = nullptr;
  int xi_opcode = 0;
};

RawKeyEvents open_raw_key_events(Display* qt_display) {
  Display* d = XOpenDisplay(DisplayString(qt_display));
  if (!d) return {};
  int opcode = 0, event = 0, error = 0, major = 2, minor = 2;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(d, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
    XCloseDisplay(d);
    return {};
  }
  unsigned char bits[XIMaskLen(XI_RawKeyRelease)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask;
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof bits;
  mask.mask = bits;
  XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
  XSync(d, False);
  return {d, opcode};
}

// Reads the server's key map with XQueryKeymap. Nothing is grabbed, so every
// key still goes to the focused window. A virtual-key code stands for every
// keycode that carries one of its keysyms (both Ctrl keys, both Alt keys).
//
// The key map is asked for only when a key went down or up since the last
// reading; otherwise the last answer still holds. XInput2 raw key events say
// so: the server sends them for every key of every keyboard (XTest's
// included), whichever window has the focus and whatever is grabbed. They go
// to a connection of this reader's own that no thread waits on, and wait
// there until the next reading takes them, so a key struck in another program
// wakes nothing, and a poll while no key changed costs one read of an empty
// socket and no round trip. Without XInput2, or without that connection, each
// reading asks on Qt's connection.
//
// Which keycodes those are follows the keyboard mapping as it changes
// (setxkbmap, xmodmap, a desktop's layout switch, the keymap a Wayland
// compositor's virtual keyboard brings to XWayland): the change arrives in
// Qt's event stream, and the next reading looks the keycodes up afresh.
class X11Keys final : public KeyState, public QAbstractNativeEventFilter {
 public:
  // `owned`: a connection of the reader's own, closed with it.
  X11Keys(Display* display, bool owned)
      : display_(display), owned_(owned), raw_(open_raw_key_events(display)) {
    int opcode = 0, error = 0;
    if (!XQueryExtension(display_, "XKEYBOARD", &opcode, &xkb_event_, &error)) xkb_event_ = -1;
    look_up_keycodes();
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  ~X11Keys() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    if (raw_.display) XCloseDisplay(raw_.display);
    if (owned_) XCloseDisplay(display_);
  }

  KeySnapshot read() override {
    const bool remapped = mapping_changed_;
    if (remapped) look_up_keycodes();
    if (!raw_.display) {
      XQueryKeymap(display_, keys_);
    } else if (keys_changed() || !read_once_) {
      // Asked after the events are taken: an event that comes in meanwhile
      // makes the next reading ask again.
      XQueryKeymap(raw_.display, keys_);
    } else if (!remapped) {
      return last_;
    }
    read_once_ = true;
    KeySnapshot snapshot;
    for (const Binding& b : bindings_)
      if (keys_[b.keycode / 8] & (1 << (b.keycode % 8))) snapshot.set_down(b.vk);
    last_ = snapshot;
    return snapshot;
  }

  // Only notes the change; Qt still handles the event itself.
  bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int kind = event->response_type & 0x7f;
    if (kind == XCB_MAPPING_NOTIFY) {
      // Clients that use XKB get the XKB events below instead, but a server
      // without XKB, or one that sends both, says it this way.
      const auto* m = static_cast<const xcb_mapping_notify_event_t*>(message);
      if (m->request == XCB_MAPPING_KEYBOARD) mapping_changed_ = true;
    } else if (kind == xkb_event_) {
      // Every XKB event has its own type in the second byte. Qt selects these
      // two on its connection: a new keymap, or a change to the current one.
      const int xkb_type = reinterpret_cast<const unsigned char*>(event)[1];
      if (xkb_type == XkbNewKeyboardNotify || xkb_type == XkbMapNotify) mapping_changed_ = true;
    }
    return false;
  }

 private:
  struct Binding {
    int vk;
    unsigned keycode;
  };

  // Asks the server for the keyboard mapping itself: Xlib's cached copy is
  // refreshed only by MappingNotify events that Xlib sees, and Qt's xcb
  // connection takes all events, so it stays as it was at start. A keysym
  // counts in the first group's two levels (the unshifted and shifted
  // symbols), as a key's label shows it. A failed request keeps the last
  // keycodes.
  void look_up_keycodes() {
    mapping_changed_ = false;
    int min = 0, max = 0, per = 0;
    XDisplayKeycodes(display_, &min, &max);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min), max - min + 1, &per);
    if (!map) return;
    bindings_.clear();
    for (int k = min; k <= max; ++k) {
      const KeySym* syms = map + (k - min) * per;
      for (int level = 0; level < per && level < 2; ++level)
        add(static_cast<unsigned>(k), syms[level]);
    }
    XFree(map);
  }

  void add(unsigned keycode, KeySym sym) {
    static const struct {
      int vk;
      std::initializer_list<KeySym> syms;
    } keys[] = {
        {vk::ESC, {XK_Escape}},
        {vk::CTRL, {XK_Control_L, XK_Control_R}},
        {vk::ALT, {XK_Alt_L, XK_Alt_R}},
        {vk::P, {XK_p, XK_P}},
    };
    for (const auto& key : keys)
      for (KeySym s : key.syms)
        if (s == sym) bindings_.push_back({key.vk, keycode});
  }

  // Whether a raw key event came since the last reading; takes them all.
  // XPending reads what the server sent without waiting for more.
  bool keys_changed() {
    bool changed = false;
    while (XPending(raw_.display)) {
      XEvent ev;
      XNextEvent(raw_.display, &ev);
      if (ev.xcookie.type == GenericEvent && ev.xcookie.extension == raw_.xi_opcode &&
          (ev.xcookie.evtype == XI_RawKeyPress || ev.xcookie.evtype == XI_RawKeyRelease))
        changed = true;
      // Sent to every client: where no Qt connection to the server brings
      // the XKB events, this says that the keycodes must be looked up again.
      if (ev.type == MappingNotify && ev.xmapping.request == MappingKeyboard)
        mapping_changed_ = changed = true;
    }
    return changed;
  }

  Display* display_;
  bool owned_;
  RawKeyEvents raw_;
  char keys_[32] = {};  // the last key map read
  bool read_once_ = false;
  KeySnapshot last_;
  int xkb_event_ = -1;  // the XKEYBOARD extension's first event code; -1: none
  bool mapping_changed_ = false;
  std::vector<Binding> bindings_;
};

}  // namespace

std::unique_ptr<KeyState> make_key_state() {
  if (QX11Info::isPlatformX11() && QX11Info::display())
    return std::make_unique<X11Keys>(QX11Info::display(), false);
  // A layer-shell client on a Wayland session still hears the keys struck in
  // X windows, on a connection of its own to the session's XWayland (DISPLAY):
  // that server sees the keys while one of its windows has the focus. Offscreen
  // and the like have none to ask.
  if (on_layer_shell())
    if (Display* own = XOpenDisplay(nullptr)) return std::make_unique<X11Keys>(own, true);
  return make_no_key_state();
}

}  // namespace orv
