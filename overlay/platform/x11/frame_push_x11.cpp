#include <QEvent>
#include <QExposeEvent>
#include <QImage>
#include <QPainter>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>
#include <QX11Info>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include "overlay/platform/frame_canvas.h"
#include "overlay/platform/frame_push.h"
#include "overlay/platform/wayland/layer_frame_push.h"
#include "overlay/platform/wayland/layer_shell.h"
#include "overlay/platform/x11/frame_connection_x11.h"
#include "overlay/platform/x11/shm_segment_x11.h"

namespace orv {

namespace {

// Each frame is painted into an image of the pusher's own, with a painter open
// on it all the while, and put on the window on the program's frame
// connection: from one of a few segments shared with the server (ShmPutImage)
// where the server offers them, the pixels travelling in plain PutImage
// requests otherwise. The connection sends its question after the frame, so a
// segment is written again only once the answer has been read: until then the
// server may still be reading it, and a new frame in it would show torn. A
// frame that finds no segment free (the server is behind) goes in plain
// requests from `scratch_` rather than wait. Qt's repainting of the window is
// switched off; what the server exposes is pushed again from the last frame's
// region (the window's background pixel, transparent black, covers the rest).
class X11FramePush final : public FramePush, public QObject {
 public:
  X11FramePush(QWidget& w, PaintFrame paint, std::shared_ptr<FrameConnection> frame,
               xcb_window_t win, uint8_t depth)
      : window_(w),
        paint_(std::move(paint)),
        frame_(std::move(frame)),
        conn_(frame_->get()),
        win_(win),
        depth_(depth),
        gc_(xcb_generate_id(conn_)) {
    const uint32_t no_exposures = 0;
    xcb_create_gc(conn_, gc_, win_, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    const uint32_t transparent = 0;
    xcb_change_window_attributes(conn_, win_, XCB_CW_BACK_PIXEL, &transparent);
    // Requests carry at most this many bytes (BIG-REQUESTS raises the limit).
    max_bytes_ = std::min<uint64_t>(xcb_get_maximum_request_length(conn_) * 4ull, 1u << 22);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(conn_, &xcb_shm_id);
    if (shm && shm->present) shm_opcode_ = shm->major_opcode;
    frame_->carry(win_);
    window_.setUpdatesEnabled(false);
    window_.windowHandle()->installEventFilter(this);
  }
  ~X11FramePush() override {
    frame_->drop(win_);
    for (Turn& t : turns_) t.segment.reset();
    xcb_free_gc(conn_, gc_);
    xcb_flush(conn_);
  }

  void push(const RepaintBoxes& boxes) override {
    const RepaintBoxes r = boxes.intersected(window_.rect());
    last_ = r;
    if (r.empty()) return;
    const QRect box = painted_box(r, window_.rect());
    frame_->take_answers();
    Turn* turn = free_turn(box.size());
    QImage& image = turn ? turn->segment->image() : scratch_.at_least(box.size());
    QPainter& painter = turn ? turn->segment->painter() : scratch_.painter();
    for (const QRect& part : r) clear_pixels(image, part.translated(-box.topLeft()));
    // Note: no clip to the region: whatever is drawn outside it is neither
    // cleared nor pushed, and within it a clip would change no pixel.
    painter.setTransform(QTransform::fromTranslate(-box.left(), -box.top()));
    paint_(painter);
    for (const QRect& part : r) {
      if (turn)
        turn->put = put_shared(*turn->segment, part, part.translated(-box.topLeft()));
      else
        put(part, part.translated(-box.topLeft()));
    }
    if (turn) {
      turn->out = true;
      frame_->want_answer();
    }
    frame_->send();
  }

  bool eventFilter(QObject*, QEvent* e) override {
    // Qt merges a series of Expose events (it reads ahead in its queue) into
    // one region, which the window's expose event carries; with the widget's
    // repainting off it draws nothing for it.
    if (e->type() == QEvent::Expose) {
      const QRegion again = static_cast<QExposeEvent*>(e)->region() & last_.region();
      if (!again.isEmpty()) {
        const RepaintBoxes keep = last_;
        RepaintBoxes boxes;
        for (const QRect& part : again) boxes.add(part);
        push(boxes);
        last_ = keep;
      }
    }
    return false;
  }

 private:
  // Two segments: the answer that frees one comes well within a frame, so each
  // frame finds the one before last free.
  static constexpr size_t TURNS = 2;
  // A frame larger than this (the repaint of a jump across the desktop spans
  // both places) goes in plain requests: segments as large would be kept for
  // good, two of them.
  static constexpr int MAX_SHARED_PIXELS = 1 << 20;

  struct Turn {
    std::unique_ptr<ShmSegment> segment;
    unsigned int put = 0;  // the last request that reads it
    bool out = false;      // whether the server may still read it
  };

  // A segment the server is done with and large enough for `size`, made or
  // grown if need be; nullptr where the frame goes in plain requests.
  Turn* free_turn(QSize size) {
    if (!shm_opcode_) return nullptr;
    if (frame_->refused(shm_opcode_)) {
      // A remote display, or a system that shares no memory so: plain
      // requests from now on.
      shm_opcode_ = 0;
      for (Turn& t : turns_) t.segment.reset();
      return nullptr;
    }
    for (Turn& t : turns_)
      if (t.out && frame_->handled(t.put)) t.out = false;
    for (Turn& t : turns_) {
      if (t.out) continue;
      const QImage* have = t.segment ? &t.segment->image() : nullptr;
      if (have && have->width() >= size.width() && have->height() >= size.height()) return &t;
      const QSize want(std::max(have ? have->width() : 0, roomy(size.width())),
                       std::max(have ? have->height() : 0, roomy(size.height())));
      if (want.width() * want.height() > MAX_SHARED_PIXELS) return nullptr;
      t.segment.reset();
      t.segment = ShmSegment::make(conn_, want);
      if (!t.segment) {
        shm_opcode_ = 0;  // no room for shared memory: plain requests from now on
        return nullptr;
      }
      // Taken once the server has answered after attaching it: had it refused,
      // this frame's pixels would be lost. This one goes in plain requests.
      t.put = t.segment->attached();
      t.out = true;
      frame_->want_answer();
      return nullptr;
    }
    return nullptr;
  }

  // The pixels of `from` in the segment to `to` on the window; the request's
  // sequence number.
  unsigned int put_shared(ShmSegment& s, const QRect& to, const QRect& from) {
    const QImage& image = s.image();
    return xcb_shm_put_image(
               conn_, win_, gc_, static_cast<uint16_t>(image.width()),
               static_cast<uint16_t>(image.height()), static_cast<uint16_t>(from.left()),
               static_cast<uint16_t>(from.top()), static_cast<uint16_t>(from.width()),
               static_cast<uint16_t>(from.height()), static_cast<int16_t>(to.left()),
               static_cast<int16_t>(to.top()), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, s.id(), 0)
        .sequence;
  }

  // The pixels of `from` in `scratch_` to `to` on the window, in as few
  // requests as the server's limit allows.
  void put(const QRect& to, const QRect& from) {
    const size_t row_bytes = static_cast<size_t>(from.width()) * 4;
    const int rows_per_request = std::max<int>(1, static_cast<int>((max_bytes_ - 64) / row_bytes));
    for (int done = 0; done < from.height(); done += rows_per_request) {
      const int rows = std::min(rows_per_request, from.height() - done);
      const uint8_t* data;
      const QImage& scratch = scratch_.image();
      if (from.width() == scratch.width()) {
        data = scratch.constScanLine(from.top() + done);
      } else {
        staging_.resize(std::max(staging_.size(), row_bytes * rows));
        for (int i = 0; i < rows; ++i)
          std::memcpy(staging_.data() + i * row_bytes,
                      scratch.constScanLine(from.top() + done + i) + from.left() * 4, row_bytes);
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
  const std::shared_ptr<FrameConnection> frame_;
  xcb_connection_t* const conn_;
  const xcb_window_t win_;
  const uint8_t depth_;
  const xcb_gcontext_t gc_;
  uint64_t max_bytes_ = 0;
  uint8_t shm_opcode_ = 0;  // MIT-SHM's, 0 while frames go in plain requests
  std::array<Turn, TURNS> turns_;
  FrameCanvas scratch_;  // the plain path's image
  std::vector<uint8_t> staging_;
  RepaintBoxes last_;  // what the last frame pushed: all that may hold pixels
};

}  // namespace

std::unique_ptr<FramePush> make_frame_push(QWidget& window, PaintFrame paint) {
  if (on_layer_shell()) return make_layer_frame_push(window, std::move(paint));
  if (!QX11Info::isPlatformX11()) return nullptr;
  std::shared_ptr<FrameConnection> frame = FrameConnection::shared();
  if (!frame) return nullptr;
  // Asked on Qt's connection, which made the window: once answered, the
  // window is there for the frame connection's requests as well.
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
  return std::make_unique<X11FramePush>(window, std::move(paint), std::move(frame), win, depth);
}

}  // namespace orv
