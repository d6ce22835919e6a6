#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QSysInfo>
#include <QWidget>
#include <QX11Info>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "overlay/frame_push.h"

namespace {

// Each frame is painted into `scratch_` (kept between frames and grown only
// when a frame needs more room, with a painter open on it all the while, so
// that a frame sets no painter up) and sent with plain PutImage requests: the
// pixels travel in the request, so nothing is shared with the server and
// nothing has to wait for it. Qt's repainting of the window is switched off;
// what the server exposes is pushed again from the last frame's region (the
// window's background pixel, transparent black, covers the rest).
class X11FramePush final : public FramePush, public QAbstractNativeEventFilter {
 public:
  X11FramePush(QWidget& w, PaintFrame paint, xcb_connection_t* conn, xcb_window_t win,
               uint8_t depth)
      : window_(w),
        paint_(std::move(paint)),
        conn_(conn),
        win_(win),
        depth_(depth),
        gc_(xcb_generate_id(conn)) {
    const uint32_t no_exposures = 0;
    xcb_create_gc(conn_, gc_, win_, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    const uint32_t transparent = 0;
    xcb_change_window_attributes(conn_, win_, XCB_CW_BACK_PIXEL, &transparent);
    // Requests carry at most this many bytes (BIG-REQUESTS raises the limit).
    max_bytes_ = std::min<uint64_t>(xcb_get_maximum_request_length(conn_) * 4ull, 1u << 22);
    window_.setUpdatesEnabled(false);
    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
  }
  ~X11FramePush() override {
    if (auto* d = QAbstractEventDispatcher::instance()) d->removeNativeEventFilter(this);
    xcb_free_gc(conn_, gc_);
  }

  void push(const RepaintBoxes& boxes) override {
    const RepaintBoxes r = boxes.intersected(window_.rect());
    last_ = r;
    if (r.empty()) return;
    // The image covers the region with a margin, held inside the window, so
    // that whatever the painter cuts off at the image's edge lies far from
    // every pixel pushed, as the window's own edges do for a full repaint.
    const QRect box = r.bounding_rect().adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN) & window_.rect();
    if (scratch_.width() < box.width() || scratch_.height() < box.height()) {
      if (painter_.isActive()) painter_.end();
      scratch_ = QImage(std::max(scratch_.width(), round_up(box.width())),
                        std::max(scratch_.height(), round_up(box.height())),
                        QImage::Format_ARGB32_Premultiplied);
      painter_.begin(&scratch_);
    }
    for (const QRect& part : r) clear(part.translated(-box.topLeft()));
    // Note: no clip to the region: whatever is drawn outside it is neither
    // cleared nor pushed, and within it a clip would change no pixel.
    painter_.setTransform(QTransform::fromTranslate(-box.left(), -box.top()));
    paint_(painter_);
    for (const QRect& part : r) put(part, part.translated(-box.topLeft()));
    xcb_flush(conn_);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if ((ev->response_type & 0x7f) != XCB_EXPOSE) return false;
    const auto* ex = reinterpret_cast<const xcb_expose_event_t*>(ev);
    if (ex->window != win_) return false;
    // Qt still learns that the window is shown; with its repainting off it
    // draws nothing for this.
    exposed_ += QRect(ex->x, ex->y, ex->width, ex->height);
    if (ex->count == 0) {
      // After the events are handled, not in the middle of reading them.
      QMetaObject::invokeMethod(
          &window_,
          [this] {
            const QRegion again = exposed_ & last_.region();
            exposed_ = QRegion();
            if (!again.isEmpty()) {
              const RepaintBoxes keep = last_;
              RepaintBoxes boxes;
              for (const QRect& part : again) boxes.add(part);
              push(boxes);
              last_ = keep;
            }
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  static constexpr int MARGIN = 32;
  static int round_up(int n) { return (n + 63) & ~63; }

  void clear(const QRect& at) {
    for (int row = at.top(); row <= at.bottom(); ++row)
      std::memset(scratch_.scanLine(row) + at.left() * 4, 0, static_cast<size_t>(at.width()) * 4);
  }

  // The pixels of `from` in the image to `to` on the window, in as few
  // requests as the server's limit allows.
  void put(const QRect& to, const QRect& from) {
    const size_t row_bytes = static_cast<size_t>(from.width()) * 4;
    const int rows_per_request = std::max<int>(1, static_cast<int>((max_bytes_ - 64) / row_bytes));
    for (int done = 0; done < from.height(); done += rows_per_request) {
      const int rows = std::min(rows_per_request, from.height() - done);
      const uint8_t* data;
      if (from.width() == scratch_.width()) {
        data = scratch_.constScanLine(from.top() + done);
      } else {
        staging_.resize(std::max(staging_.size(), row_bytes * rows));
        for (int i = 0; i < rows; ++i)
          std::memcpy(staging_.data() + i * row_bytes,
                      scratch_.constScanLine(from.top() + done + i) + from.left() * 4, row_bytes);
        data = staging_.data();
      }
      xcb_put_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, win_, gc_,
                    static_cast<uint16_t>(from.width()), static_cast<uint16_t>(rows),
                    static_cast<int16_t>(to.left()), static_cast<int16_t>(to.top() + done), 0,
                    depth_, static_cast<uint32_t>(row_bytes * rows), data);
    }
  }

  QWidget& window_;
  const PaintFrame paint_;
  xcb_connection_t* conn_;
  const xcb_window_t win_;
  const uint8_t depth_;
  const xcb_gcontext_t gc_;
  uint64_t max_bytes_ = 0;
  QImage scratch_;
  QPainter painter_;  // open on scratch_ while it has pixels; ended before it goes
  std::vector<uint8_t> staging_;
  RepaintBoxes last_;  // what the last frame pushed: all that may hold pixels
  QRegion exposed_;    // what the server exposed and is still to be pushed
};

}  // namespace

std::unique_ptr<FramePush> make_frame_push(QWidget& window, PaintFrame paint) {
  if (!QX11Info::isPlatformX11()) return nullptr;
  xcb_connection_t* conn = QX11Info::connection();
  const auto win = static_cast<xcb_window_t>(window.winId());
  // QImage's 32-bit pixels lie in memory as the server reads them only when
  // both use the same byte order.
  const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  const bool server_little = xcb_get_setup(conn)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  if (little != server_little || window.devicePixelRatioF() != 1.0) return nullptr;
  xcb_get_geometry_reply_t* geo =
      xcb_get_geometry_reply(conn, xcb_get_geometry(conn, win), nullptr);
  const uint8_t depth = geo ? geo->depth : 0;
  free(geo);
  // 24 and 32 bits deep both take 32-bit pixels; anything else is Qt's.
  if (depth != 24 && depth != 32) return nullptr;
  return std::make_unique<X11FramePush>(window, std::move(paint), conn, win, depth);
}
