// Note: Qt's headers come before Xlib's, whose macros (None, Bool, KeyPress)
// break them.
// clang-format off
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QCursor>
#include <QX11Info>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <xcb/xcb.h>
// clang-format on

#include "overlay/pointer_source.h"

namespace {

// Asks the server where the pointer is (QCursor::pos, one round trip) only when
// it may have moved, instead of at every 16 ms sample.
//
// At rest it listens for XInput2 raw motion on the root window, which every
// pointer device reports (XTest's, and so remote-control tools', included):
// the first sample after raw motion asks. While the pointer moves it stops
// listening and asks at every sample, as a plain QCursor::pos would, so a
// mouse reporting a thousand times a second does not wake the program a
// thousand times; the first sample that finds the pointer where it was starts
// listening again and asks once more, which catches a move made before the
// server took the selection.
//
// Note: a warp (XWarpPointer, `xdotool mousemove`, keyboard pointer tools)
// moves the pointer without any raw event, and with no motion event on the
// root either. So even at rest every WARP_CHECK_SAMPLES-th sample asks: a
// warp is seen within about 0.1 s, at a few round trips a second.
class X11Pointer final : public PointerSource, public QAbstractNativeEventFilter {
 public:
  X11Pointer(Display* display, int xi_opcode) : display_(display), xi_opcode_(xi_opcode) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    last_ = QCursor::pos();
    set_listening(true);
  }

  ~X11Pointer() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
  }

  QPoint pos() override {
    quiet_samples_ = 0;
    last_ = QCursor::pos();
    return last_;
  }

  QPoint sample() override {
    if (listening_ && !moved_ && ++quiet_samples_ < WARP_CHECK_SAMPLES) return last_;
    moved_ = false;
    const QPoint before = last_;
    const bool still = pos() == before;
    if (listening_ && !still) {
      set_listening(false);
    } else if (!listening_ && still) {
      set_listening(true);
      moved_ = true;  // one more question, after the server has the selection
    }
    return last_;
  }

  // Notes raw motion and keeps it from Qt, which never asked for it.
  bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_ge_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC || event->extension != xi_opcode_ ||
        event->event_type != XI_RawMotion)
      return false;
    moved_ = true;
    return true;
  }

 private:
  // 6 samples of 16 ms: a warp is followed within a tenth of a second.
  static constexpr int WARP_CHECK_SAMPLES = 6;

  // Raw events are selected for the master devices, apart from Qt's own
  // selection on the root window (for all devices), which stays as it is.
  void set_listening(bool on) {
    listening_ = on;
    unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
    if (on) XISetMask(bits, XI_RawMotion);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    // Sent now, ahead of the next question, whatever Qt's connection does.
    XFlush(display_);
  }

  Display* display_;
  int xi_opcode_;
  QPoint last_;
  bool listening_ = false;
  bool moved_ = false;
  int quiet_samples_ = 0;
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
