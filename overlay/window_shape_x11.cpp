#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <QX11Info>
#include <cmath>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "overlay/window_shape.h"

namespace {

// The X11 input shape (XShape ShapeInput) set to what is drawn. Without a
// compositing manager an ARGB window is not blended: its transparent pixels show
// black over the whole desktop. There the bounding shape is cut to the same
// region too, so the user sees the companion on a dark disc and the desktop
// everywhere else. Whether a compositor owns _NET_WM_CM_S<screen> is read on
// every frame (Qt tracks the selection through XFixes, so that costs no round
// trip) and the bounding shape is dropped or set again when it changes.
//
// Every shape change makes the X server work out the window stacking again and
// expose what was uncovered, which the program then repaints. So the shape is
// sent with some room around what is drawn and kept while the drawing stays
// inside it and it is not much larger than needed: a breathing orb at rest
// sends nothing, a gliding one every few frames.
//
// What a grown bounding shape uncovers needs no repaint of its own: the window's
// background pixel is transparent black, which the server fills in itself, and
// the frame that grew the shape flushes everything drawn after sending it. So
// Expose events that lie inside what the last change added are dropped before
// Qt sees them; otherwise each would flush again, row by row of the shape.
class X11WindowShape final : public WindowShape, public QAbstractNativeEventFilter {
 public:
  explicit X11WindowShape(QWidget& w) : window_(w), conn_(QX11Info::connection()) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~X11WindowShape() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
    if (type != "xcb_generic_event_t" || added_.isEmpty()) return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & ~0x80) != XCB_EXPOSE) return false;
    const auto* ex = reinterpret_cast<const xcb_expose_event_t*>(ev);
    if (ex->window != win_ || !window_.windowHandle() || !window_.windowHandle()->isExposed() ||
        !added_.contains(QRect(ex->x, ex->y, ex->width, ex->height)))
      return false;
    if (ex->count == 0) added_ = QRegion();  // the last of the change's events
    return true;
  }

  void follow(const QRegion& drawn) override {
    const xcb_window_t win = static_cast<xcb_window_t>(window_.winId());
    const bool cut = !QX11Info::isCompositingManagerRunning(QX11Info::appScreen());
    const QRegion device = to_device(drawn, window_.devicePixelRatioF());
    const bool fits = win == win_ && !sent_.isNull() && device.subtracted(sent_).isEmpty() &&
                      grown(device.boundingRect(), 2 * ROOM).contains(sent_.boundingRect());
    if (win != win_) {
      const uint32_t transparent = 0;
      xcb_change_window_attributes(conn_, win, XCB_CW_BACK_PIXEL, &transparent);
    }
    if (!fits) {
      const QRegion before = win == win_ && cut_ ? sent_ : QRegion();
      added_ = QRegion();
      win_ = win;
      sent_ = grown(device, ROOM);
      send(XCB_SHAPE_SK_INPUT, sent_);
      if (cut) {
        send(XCB_SHAPE_SK_BOUNDING, sent_);
        if (!before.isEmpty()) added_ = sent_.subtracted(before);
      }
    } else if (cut && !cut_) {
      send(XCB_SHAPE_SK_BOUNDING, sent_);
    }
    if (!cut && cut_)
      xcb_shape_mask(conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, win_, 0, 0, XCB_PIXMAP_NONE);
    cut_ = cut;
  }

 private:
  // Device pixels of room around what is drawn: more than the glow's breathing
  // swing, so an orb at rest keeps its shape.
  static constexpr int ROOM = 12;

  static QRect grown(const QRect& r, int by) { return r.adjusted(-by, -by, by, by); }
  static QRegion grown(const QRegion& region, int by) {
    QRegion out;
    for (const QRect& r : region) out += grown(r, by);
    return out;
  }

  // The X window is in device pixels: Qt's logical coordinates times the
  // window's device pixel ratio, each rectangle rounded outward.
  static QRegion to_device(const QRegion& logical, double dpr) {
    if (dpr == 1.0) return logical;
    QRegion out;
    for (const QRect& r : logical) {
      const int l = static_cast<int>(std::floor(r.left() * dpr));
      const int t = static_cast<int>(std::floor(r.top() * dpr));
      const int rt = static_cast<int>(std::ceil((r.right() + 1) * dpr));
      const int b = static_cast<int>(std::ceil((r.bottom() + 1) * dpr));
      out += QRect(l, t, rt - l, b - t);
    }
    return out;
  }

  void send(xcb_shape_kind_t kind, const QRegion& region) {
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(static_cast<size_t>(region.rectCount()));
    for (const QRect& r : region)
      rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                       static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    xcb_shape_rectangles(conn_, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, win_, 0, 0,
                         static_cast<uint32_t>(rects.size()), rects.data());
  }

  QWidget& window_;
  xcb_connection_t* conn_;
  xcb_window_t win_ = XCB_WINDOW_NONE;
  QRegion sent_;  // the shape the window has now, device pixels
  QRegion added_;  // what the last bounding-shape change added, device pixels
  bool cut_ = false;
};

bool has_shape_extension(xcb_connection_t* conn) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_shape_id);
  return ext && ext->present;
}

}  // namespace

std::unique_ptr<WindowShape> make_window_shape(QWidget& window) {
  if (!QX11Info::isPlatformX11() || !has_shape_extension(QX11Info::connection())) return nullptr;
  return std::make_unique<X11WindowShape>(window);
}
