// Note: Qt's headers come before Xlib's, whose macros (None, Bool, KeyPress)
// break them.
// clang-format off
#include <QX11Info>
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on

#include <vector>

#include "overlay/key_state.h"

namespace {

// Reads the server's key map with XQueryKeymap on the application's own X
// connection. Nothing is grabbed, so every key still goes to the focused
// window. A virtual-key code stands for all the keycodes of its keysyms (both
// Ctrl keys, both Alt keys), resolved once from the keyboard mapping.
class X11Keys final : public KeyState {
 public:
  explicit X11Keys(Display* display) : display_(display) {
    add(vk::ESC, {XK_Escape});
    add(vk::CTRL, {XK_Control_L, XK_Control_R});
    add(vk::ALT, {XK_Alt_L, XK_Alt_R});
    add(vk::P, {XK_p, XK_P});
  }

  bool is_down(int code) override {
    char keys[32];
    XQueryKeymap(display_, keys);
    for (const Binding& b : bindings_) {
      if (b.vk != code) continue;
      if (keys[b.keycode / 8] & (1 << (b.keycode % 8))) return true;
    }
    return false;
  }

 private:
  struct Binding {
    int vk;
    KeyCode keycode;
  };

  void add(int code, std::initializer_list<KeySym> syms) {
    for (KeySym s : syms) {
      const KeyCode k = XKeysymToKeycode(display_, s);
      if (k != 0) bindings_.push_back({code, k});  // 0: the keysym is on no key
    }
  }

  Display* display_;
  std::vector<Binding> bindings_;
};

}  // namespace

std::unique_ptr<KeyState> make_key_state() {
  // Only Qt's xcb platform has an X connection; offscreen, Wayland-native and the
  // like have none to ask.
  if (QX11Info::isPlatformX11() && QX11Info::display())
    return std::make_unique<X11Keys>(QX11Info::display());
  return make_no_key_state();
}
