#include "overlay/platform/wayland/layer_frame_push.h"

#include <QEvent>
#include <QExposeEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <memory>
#include <utility>

#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandshm_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>
#include <wayland-client.h>

#include "overlay/platform/wayland/layer_shell.h"
#include "overlay/platform/wayland/shm_frame_images.h"

namespace orv {

namespace {

// Two buffers in one shared-memory pool, drawn in turn: a frame draws into
// one the compositor has let go (released) and owes it every box changed
// since it was last drawn, this frame's and those the other took meanwhile.
// When the compositor holds both, the frame waits for the next one (its boxes
// stay owed). Qt's own repainting of the window is switched off.
class LayerFramePush final : public FramePush, public QObject {
 public:
  LayerFramePush(QWidget& w, PaintFrame paint) : window_(w), paint_(std::move(paint)) {
    window_.setUpdatesEnabled(false);
    window_.windowHandle()->installEventFilter(this);
  }
  ~LayerFramePush() override { drop(); }

  void push(const RepaintBoxes& boxes) override {
    const RepaintBoxes r = boxes.intersected(window_.rect());
    last_ = r;
    for (Buffer& b : buffers_) b.owed.add(r);
    QtWaylandClient::QWaylandWindow* handle = platform_window();
    wl_surface* surface = handle ? handle->wlSurface() : nullptr;
    if (!surface) return;
    if (surface != surface_) adopt(surface);
    if (!configured_) return;
    const int scale = handle->scale();
    const QSize size = window_.size() * scale;
    if (size != size_ || scale != scale_) {
      // New buffers hold nothing: all that is drawn is owed.
      make(handle, size, scale);
      for (Buffer& b : buffers_) {
        b.owed = drawn_;
        b.owed.add(r);
      }
    }
    drawn_ = r;
    Buffer* b = pixels_ ? free_buffer() : nullptr;
    if (!b || b->owed.empty()) return;
    QPainter& p = b->painter;
    pixels_->clear(index(b), scaled(b->owed, scale), scaled(r, scale));
    p.setTransform(QTransform::fromScale(scale, scale));
    paint_(p);
    wl_surface_attach(surface, b->buffer, 0, 0);
    for (const QRect& part : b->owed) {
      const QRect d = scaled(part, scale);
      wl_surface_damage_buffer(surface, d.x(), d.y(), d.width(), d.height());
    }
    wl_surface_commit(surface);
    b->held = true;
    b->owed = RepaintBoxes();
    shown_ = b;
  }

  bool eventFilter(QObject*, QEvent* e) override {
    // Qt exposes a new layer surface as it shows it, before the compositor
    // configured it, and again after each configure: the second is the
    // surface's first chance to take a buffer.
    if (e->type() == QEvent::Expose && window_.windowHandle()->isExposed()) {
      QtWaylandClient::QWaylandWindow* handle = platform_window();
      wl_surface* surface = handle ? handle->wlSurface() : nullptr;
      if (surface != surface_) {
        adopt(surface);
      } else if (!configured_) {
        configured_ = true;
        push(last_);
      }
    }
    return false;
  }

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    QPainter painter;   // open on its image while it has one
    bool held = false;  // the compositor still reads it
    RepaintBoxes owed;  // what changed since it was last drawn
  };

  QtWaylandClient::QWaylandWindow* platform_window() const {
    return static_cast<QtWaylandClient::QWaylandWindow*>(window_.windowHandle()->handle());
  }

  // A new surface (the first, or one made again) takes no buffer before the
  // compositor has configured it (a buffer before that is a protocol error,
  // which ends the connection), which Qt's expose event after the configure
  // says (a layer surface counts as exposed from the start). Where that came
  // before the surface was seen here, a while later counts as configured:
  // the compositor configures a new layer surface at once.
  void adopt(wl_surface* surface) {
    surface_ = surface;
    configured_ = false;
    QTimer::singleShot(CONFIGURED_WITHIN_MS, this, [this, surface] {
      if (surface != surface_ || configured_) return;
      configured_ = true;
      push(last_);
    });
    for (Buffer& b : buffers_) {
      // The surface they were attached to is gone: KWin lets go of its
      // buffers without saying so. All that is drawn is owed.
      b.held = false;
      b.owed = drawn_;
      b.owed.add(last_);
    }
  }

  static QRect scaled(const QRect& r, int scale) {
    return QRect(r.topLeft() * scale, r.size() * scale);
  }

  static RepaintBoxes scaled(const RepaintBoxes& boxes, int scale) {
    RepaintBoxes device;
    for (const QRect& part : boxes) device.add(scaled(part, scale));
    return device;
  }

  int index(const Buffer* b) const { return static_cast<int>(b - buffers_.data()); }

  static void released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->held = false; }

  Buffer* free_buffer() {
    // The one not shown last first: it is the older.
    for (Buffer& b : buffers_)
      if (&b != shown_ && !b.held) return &b;
    return shown_ && !shown_->held ? shown_ : nullptr;
  }

  void make(QtWaylandClient::QWaylandWindow* handle, QSize size, int scale) {
    drop();
    size_ = size;
    scale_ = scale;
    auto pixels = std::make_unique<ShmFrameImages>(size, static_cast<int>(buffers_.size()));
    if (!pixels->valid()) return;
    pixels_ = std::move(pixels);
    wl_shm_pool* pool = wl_shm_create_pool(handle->display()->shm()->object(), pixels_->fd(),
                                           static_cast<int32_t>(pixels_->file_size()));
    for (size_t i = 0; i < buffers_.size(); ++i) {
      Buffer& b = buffers_[i];
      b.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(pixels_->offset(int(i))),
                                           size.width(), size.height(), pixels_->stride(),
                                           WL_SHM_FORMAT_ARGB8888);
      wl_buffer_add_listener(b.buffer, &LISTENER, &b);
      b.painter.begin(&pixels_->image(int(i)));
    }
    wl_shm_pool_destroy(pool);
  }

  void drop() {
    for (Buffer& b : buffers_) {
      if (b.painter.isActive()) b.painter.end();
      if (b.buffer) wl_buffer_destroy(b.buffer);
      b.buffer = nullptr;
      b.held = false;
      b.owed = RepaintBoxes();
    }
    pixels_.reset();
    shown_ = nullptr;
    size_ = QSize();
  }

  static const wl_buffer_listener LISTENER;
  static constexpr int CONFIGURED_WITHIN_MS = 250;

  QWidget& window_;
  PaintFrame paint_;
  std::array<Buffer, 2> buffers_;
  Buffer* shown_ = nullptr;                 // the buffer attached last
  std::unique_ptr<ShmFrameImages> pixels_;  // the buffers' pixels
  QSize size_;
  int scale_ = 0;
  wl_surface* surface_ = nullptr;
  bool configured_ = false;  // the compositor configured surface_
  RepaintBoxes drawn_;       // what holds pixels now
  RepaintBoxes last_;        // what the last frame asked for
};

const wl_buffer_listener LayerFramePush::LISTENER{&LayerFramePush::released};

}  // namespace

std::unique_ptr<FramePush> make_layer_frame_push(QWidget& window, PaintFrame paint) {
  if (!on_layer_shell()) return nullptr;
  return std::make_unique<LayerFramePush>(window, std::move(paint));
}

}  // namespace orv
