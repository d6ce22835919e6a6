#include <chrono>

#include "overlay/platform/pointer_source.h"
#include "overlay/platform/wayland/pointer_routes.h"
#include "overlay/platform/x11/frame_connection_x11.h"
#include "overlay/platform/x11/qt_from_x.h"

namespace orv {

namespace {

// Asks the X server where the pointer is (QueryPointer) on the program's frame
// connection, one sample ahead: each sample takes the answer to the question
// sent after the frame before it, and has the next one sent. Where frames are
// pushed on that connection the question leaves with the next frame's pixels,
// in the same write (else at once). The answer has long arrived by the next
// sample and waits in the connection, which no thread waits on, so a sample
// neither waits for the server nor is woken by its answer, and reading it
// takes no poll. A move is seen by the sample after the one it follows at the
// latest, whether a device made it or a warp (XWarpPointer, `xdotool
// mousemove`), which no event reports.
class X11Pointer final : public PointerSource {
 public:
  explicit X11Pointer(std::shared_ptr<FrameConnection> conn) : conn_(std::move(conn)) {}

  QPoint pos() override {
    conn_->ask_now();
    return qt_from_x(conn_->pointer());
  }

  QPoint sample() override {
    conn_->take_answers();
    // The question sent a sample ago: its answer is the one to show, if the
    // server is late with it.
    if (conn_->asking() && Clock::now() - conn_->newest_asked_at() <= MAX_AGE)
      conn_->wait_answers();
    // An answer older than a sample and a half (the samples stopped while
    // switched off, or a frame came late) would show a stale place.
    if (Clock::now() - conn_->pointer_asked_at() > MAX_AGE) conn_->ask_now();
    const QPoint p = qt_from_x(conn_->pointer());
    conn_->want_answer();
    if (!conn_->carries_any()) conn_->send();
    return p;
  }

 private:
  using Clock = FrameConnection::Clock;
  static constexpr std::chrono::milliseconds MAX_AGE{24};

  const std::shared_ptr<FrameConnection> conn_;
};

}  // namespace

std::unique_ptr<PointerSource> make_pointer_source() {
  // XWayland knows the pointer only while it is over one of its own windows.
  if (std::unique_ptr<PointerSource> source = make_wayland_pointer_source()) return source;
  if (std::shared_ptr<FrameConnection> conn = FrameConnection::shared())
    return std::make_unique<X11Pointer>(std::move(conn));
  return make_qt_pointer_source();
}

}  // namespace orv
