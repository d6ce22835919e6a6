// Note: Qt's headers (and ours, which use Qt's) come before Xlib's, whose
// macros (None, Bool, KeyPress) break them.
// clang-format off
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QCursor>
#include <QX11Info>
#include "overlay/motion_gated_pointer.h"
#include "overlay/pointer_source.h"
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <xcb/xcb.h>
// clang-format on

namespace {

// Raw motion (XInput2, on the root window) as the motion reports, and
// QCursor::pos (a QueryPointer round trip) as the question. Every pointer
// device reports raw motion, XTest's (and so remote-control tools') included.
//
// Note: a warp (XWarpPointer, `xdotool mousemove`, keyboard pointer tools)
// moves the pointer without any raw event, and with no motion event on the
// root either: the periodic question catches those.
class X11Pointer final : public MotionGatedPointer, public QAbstractNativeEventFilter {
 public:
  X11Pointer(Display* display, int xi_opcode) : display_(display), xi_opcode_(xi_opcode) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    start();
  }

  ~X11Pointer() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  }

  // Notes raw motion and keeps it from Qt, which never asked for it.
  bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_ge_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC || event->extension != xi_opcode_ ||
        event->event_type != XI_RawMotion)
      return false;
    motion_seen();
    return true;
  }

 protected:
  QPoint ask() override { return QCursor::pos(); }

  // Raw events are selected for the master devices, apart from Qt's own
  // selection on the root window (for all devices), which stays as it is.
  void listen(bool on) override {
    unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
    if (on) XISetMask(bits, XI_RawMotion);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    // Sent now, ahead of the next question, which goes out on Qt's xcb queue.
    XFlush(display_);
  }

 private:
  Display* display_;
  int xi_opcode_;
};

// The XInputExtension's major opcode when the server speaks XInput 2.2, the
// version Qt announces on the same connection (a lower one would be refused
// after Qt's); 0 without it.
int xinput2_opcode(Display* display) {
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return 0;
  int major = 2, minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2) return 0;
  return opcode;
}

}  // namespace

std::unique_ptr<PointerSource> make_pointer_source() {
  if (QX11Info::isPlatformX11() && QX11Info::display()) {
    if (int opcode = xinput2_opcode(QX11Info::display()))
      return std::make_unique<X11Pointer>(QX11Info::display(), opcode);
  }
  return make_qt_pointer_source();
}
