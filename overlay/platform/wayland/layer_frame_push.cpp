#include "overlay/platform/wayland/layer_frame_push.h"

#include <QEvent>
#include <QExposeEvent>
#include <QImage>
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

#include "overlay/platform/frame_canvas.h"
#include "overlay/platform/wayland/compositor_globals.h"
#include "overlay/platform/wayland/layer_shell.h"
#include "overlay/platform/wayland/shm_buffers.h"
#include "viewporter-client-protocol.h"

namespace orv {

namespace {

using QtWaylandClient::QWaylandDisplay;
using QtWaylandClient::QWaylandWindow;

// The frames of a layer surface drawn in a small surface of their own, a
// subsurface placed over the companion's boxes; the layer surface itself
// shows one transparent pixel stretched over the output (wp_viewporter). A
// compositor that repaints its whole output at every frame (a software one
// without buffer age, as KWin nested on X11) then blends only that small
// surface, not a desktop-sized one, and a frame's buffers are as large as the
// companion. Two buffers drawn in turn: a frame draws, from transparent, in
// one the compositor has released; while it holds both, the frame waits.
// Qt's own repainting of the window is switched off.
class LayerFramePush final : public FramePush, public QObject {
 public:
  LayerFramePush(QWidget& w, PaintFrame paint) : window_(w), paint_(std::move(paint)) {
    window_.setUpdatesEnabled(false);
    window_.windowHandle()->installEventFilter(this);
  }
  ~LayerFramePush() override {
    end_painters();
    drop_surfaces();
  }

  void push(const RepaintBoxes& boxes) override {
    last_ = boxes;
    QWaylandWindow* handle = platform_window();
    wl_surface* surface = handle ? handle->wlSurface() : nullptr;
    if (!surface) return;
    if (surface != parent_) adopt(handle, surface);
    if (!configured_ || !sub_) return;
    const int scale = handle->scale();
    if (scale != base_scale_ || window_.size() != base_size_) show_nothing(handle, scale);
    const QRect box = boxes.intersected(window_.rect()).bounding_rect();
    if (box.isEmpty()) {
      wl_surface_attach(child_, nullptr, 0, 0);
      wl_surface_commit(child_);
      wl_surface_commit(parent_);
      return;
    }
    const QSize device = QSize(roomy(box.width()), roomy(box.height())) * scale;
    if (!buffers_ || scale != scale_ || !fits(buffers_->size(), device))
      make(handle, device, scale);
    Frame* f = free_frame();
    if (!f) return;
    // Nothing was drawn beyond the box the buffer was last drawn for.
    clear_pixels(f->image, QRect(QPoint(), f->drawn));
    f->drawn = box.size() * scale;
    f->painter.setTransform(QTransform().scale(scale, scale).translate(-box.x(), -box.y()));
    paint_(f->painter);
    wl_surface_attach(child_, buffers_->buffer(index(f)), 0, 0);
    wl_surface_set_buffer_scale(child_, scale);
    wl_surface_damage_buffer(child_, 0, 0, f->image.width(), f->image.height());
    wl_surface_commit(child_);
    wl_subsurface_set_position(sub_, box.x(), box.y());
    wl_surface_commit(parent_);
    f->held = true;
    shown_ = f;
  }

  bool eventFilter(QObject*, QEvent* e) override {
    // Qt exposes a new layer surface as it shows it, before the compositor
    // configured it, and again after each configure: the second is the
    // surface's first chance to take a buffer.
    if (e->type() == QEvent::Expose && window_.windowHandle()->isExposed()) {
      QWaylandWindow* handle = platform_window();
      wl_surface* surface = handle ? handle->wlSurface() : nullptr;
      if (surface != parent_) {
        adopt(handle, surface);
      } else if (!configured_) {
        configured_ = true;
        push(last_);
      }
    }
    return false;
  }

 private:
  struct Frame {
    QImage image;       // the buffer's pixels
    QPainter painter;   // open on the image while it has pixels
    QSize drawn;        // the box it was last drawn for, from its top-left corner
    bool held = false;  // the compositor still reads it
  };

  QWaylandWindow* platform_window() const {
    return static_cast<QWaylandWindow*>(window_.windowHandle()->handle());
  }

  int index(const Frame* f) const { return static_cast<int>(f - frames_.data()); }

  // Large enough, and not so large that most of what is blended is empty.
  static bool fits(QSize have, QSize need) {
    return have.width() >= need.width() && have.height() >= need.height() &&
           have.width() * have.height() <= 4 * need.width() * need.height();
  }

  // A new surface (the first, or one made again) takes no buffer before the
  // compositor has configured it (a buffer before that is a protocol error,
  // which ends the connection), which Qt's expose event after the configure
  // says (a layer surface counts as exposed from the start). Where that came
  // before the surface was seen here, a while later counts as configured:
  // the compositor configures a new layer surface at once.
  void adopt(QWaylandWindow* handle, wl_surface* surface) {
    drop_surfaces();
    parent_ = surface;
    configured_ = false;
    base_scale_ = 0;
    if (!surface) return;
    QTimer::singleShot(CONFIGURED_WITHIN_MS, this, [this, surface] {
      if (surface != parent_ || configured_) return;
      configured_ = true;
      push(last_);
    });
    const CompositorGlobals& g = compositor_globals(*handle->display());
    if (!g.subcompositor) return;
    wl_compositor* compositor = handle->display()->compositor()->object();
    child_ = wl_compositor_create_surface(compositor);
    // Presses go through it to the layer, whose input region is the cores.
    wl_region* none = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(child_, none);
    wl_region_destroy(none);
    sub_ = wl_subcompositor_get_subsurface(g.subcompositor, child_, parent_);
    if (g.viewporter) viewport_ = wp_viewporter_get_viewport(g.viewporter, parent_);
    // The surface they were attached to is gone: KWin lets go of its
    // buffers without saying so.
    for (Frame& f : frames_) f.held = false;
  }

  // The layer's own pixels: one transparent pixel stretched over the window,
  // or, where the compositor cannot stretch, a buffer as large as the window
  // that is never written (its memory file's pages read as zero and hold no
  // memory of the program's).
  void show_nothing(QWaylandWindow* handle, int scale) {
    const QSize size = viewport_ ? QSize(scale, scale) : window_.size() * scale;
    base_ = std::make_unique<ShmBuffers>(handle->display()->shm()->object(), "orvalune-layer-pixel",
                                         size, 1, nullptr, nullptr);
    if (!base_->valid()) return;
    if (viewport_) wp_viewport_set_destination(viewport_, window_.width(), window_.height());
    wl_surface_attach(parent_, base_->buffer(0), 0, 0);
    wl_surface_set_buffer_scale(parent_, scale);
    wl_surface_damage_buffer(parent_, 0, 0, size.width(), size.height());
    wl_surface_commit(parent_);
    base_scale_ = scale;
    base_size_ = window_.size();
  }

  Frame* free_frame() {
    // The one not shown last first: it is the older.
    for (Frame& f : frames_)
      if (&f != shown_ && !f.held) return &f;
    return shown_ && !shown_->held ? shown_ : nullptr;
  }

  static void released(void* data, wl_buffer*) { static_cast<Frame*>(data)->held = false; }

  void make(QWaylandWindow* handle, QSize size, int scale) {
    end_painters();
    void* data[] = {&frames_[0], &frames_[1]};
    buffers_ =
        std::make_unique<ShmBuffers>(handle->display()->shm()->object(), "orvalune-frames", size,
                                     static_cast<int>(frames_.size()), &LISTENER, data);
    scale_ = scale;
    if (!buffers_->valid()) {
      buffers_.reset();
      return;
    }
    for (size_t i = 0; i < frames_.size(); ++i) {
      Frame& f = frames_[i];
      f.image = QImage(buffers_->pixels(static_cast<int>(i)), size.width(), size.height(),
                       size.width() * 4, QImage::Format_ARGB32_Premultiplied);
      f.painter.begin(&f.image);
      f.drawn = QSize();
      f.held = false;
    }
    shown_ = nullptr;
  }

  void end_painters() {
    for (Frame& f : frames_) {
      if (f.painter.isActive()) f.painter.end();
      f.image = QImage();
    }
  }

  void drop_surfaces() {
    if (sub_) wl_subsurface_destroy(sub_);
    if (viewport_) wp_viewport_destroy(viewport_);
    if (child_) wl_surface_destroy(child_);
    sub_ = nullptr;
    viewport_ = nullptr;
    child_ = nullptr;
  }

  static const wl_buffer_listener LISTENER;
  static constexpr int CONFIGURED_WITHIN_MS = 250;

  QWidget& window_;
  PaintFrame paint_;
  std::array<Frame, 2> frames_;
  Frame* shown_ = nullptr;               // the frame attached last
  std::unique_ptr<ShmBuffers> buffers_;  // the frames' pixels
  int scale_ = 0;
  std::unique_ptr<ShmBuffers> base_;  // the layer's own transparent pixels
  int base_scale_ = 0;
  QSize base_size_;
  wl_surface* parent_ = nullptr;  // the layer surface, Qt's
  wl_surface* child_ = nullptr;
  wl_subsurface* sub_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  bool configured_ = false;  // the compositor configured parent_
  RepaintBoxes last_;        // what the last frame asked for
};

const wl_buffer_listener LayerFramePush::LISTENER{&LayerFramePush::released};

}  // namespace

std::unique_ptr<FramePush> make_layer_frame_push(QWidget& window, PaintFrame paint) {
  if (!on_layer_shell()) return nullptr;
  return std::make_unique<LayerFramePush>(window, std::move(paint));
}

}  // namespace orv
