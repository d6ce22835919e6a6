#include "overlay/platform/wayland/layer_window_shape.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>
#include <wayland-client.h>

#include "overlay/platform/wayland/layer_input_popup.h"

namespace orv {

namespace {

class LayerWindowShape final : public WindowShape, public QObject {
 public:
  explicit LayerWindowShape(QWidget& w) : window_(w) {
    qApp->installEventFilter(this);
    // A surface made again (shown again) takes presses everywhere until it
    // is given its region, before its first commit.
    window_.winId();
    if (auto* handle = platform_window())
      connect(handle, &QtWaylandClient::QWaylandWindow::wlSurfaceCreated, this, [this] {
        sent_to_ = emptied_ = nullptr;  // a new surface may have the old one's address
        send();
      });
    input_ = make_layer_input_popup(*window_.windowHandle(), [this] {
      sent_to_ = nullptr;  // a new popup may have an old one's address
      send();
    });
  }

  void follow(const DrawnBounds& companion, bool on, bool) override {
    (void)on;  // switched off, the cores stay: the way back to the popup
    const QRect inside(QPoint(), window_.size());
    // A still orb breathes and eases by fractions of a pixel: its region
    // is not made anew each frame for that.
    if (inside == inside_ && !cores_moved(companion, cores_at_, 1.0)) {
      send();
      return;
    }
    inside_ = inside;
    cores_at_ = companion;
    each_core_rows(companion, 1.0, inside, core_rows_);
    cores_.clear();  // keeps the room
    for (const QVector<QRect>& rows : core_rows_)
      for (const QRect& r : rows) cores_.push_back(r);
    send();
  }

  bool eventFilter(QObject* obj, QEvent* event) override {
    // A popup of the program shown or gone: looked at once Qt has counted it
    // among its open popups, or no longer.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && obj->isWidgetType() &&
        static_cast<QWidget*>(obj)->windowType() == Qt::Popup)
      QTimer::singleShot(0, this, [this] { send(); });
    return false;
  }

 private:
  QtWaylandClient::QWaylandWindow* platform_window() const {
    return window_.windowHandle()
               ? static_cast<QtWaylandClient::QWaylandWindow*>(window_.windowHandle()->handle())
               : nullptr;
  }

  // The region goes to the popup that takes the layer's presses once it is
  // shown, and the layer surface then takes none; until then, and where
  // there is no such popup, the layer surface takes it.
  void send() {
    QtWaylandClient::QWaylandWindow* handle = platform_window();
    wl_surface* layer = handle ? handle->wlSurface() : nullptr;
    if (!layer) return;
    wl_surface* surface = input_->surface();
    if (!surface) {
      surface = layer;
      emptied_ = nullptr;
    } else if (layer != emptied_) {
      set_region(handle, layer, QVector<QRect>());
      emptied_ = layer;
    }
    const bool all = QApplication::activePopupWidget() != nullptr;
    // A steady frame (the orb breathing at rest) sends nothing.
    if (surface == sent_to_ && all == sent_all_ && cores_ == sent_) return;
    set_region(handle, surface, all ? QVector<QRect>{QRect(QPoint(), window_.size())} : cores_);
    sent_to_ = surface;
    sent_all_ = all;
    sent_ = cores_;
  }

  static void set_region(QtWaylandClient::QWaylandWindow* handle, wl_surface* surface,
                         const QVector<QRect>& rects) {
    wl_region* wl = wl_compositor_create_region(handle->display()->compositor()->object());
    for (const QRect& r : rects) wl_region_add(wl, r.x(), r.y(), r.width(), r.height());
    wl_surface_set_input_region(surface, wl);
    wl_region_destroy(wl);
    // Taken by the compositor with this commit, or the next frame's.
    wl_surface_commit(surface);
  }

  QWidget& window_;
  QVector<QRect> core_rows_[2];
  QVector<QRect> cores_, sent_;
  QRect inside_;          // the window's size the cores were found in
  DrawnBounds cores_at_;  // the companion they were found for
  wl_surface* sent_to_ = nullptr;
  wl_surface* emptied_ = nullptr;  // the layer surface last told to take no input
  bool sent_all_ = false;
  std::unique_ptr<LayerInputPopup> input_;
};

}  // namespace

std::unique_ptr<WindowShape> make_layer_window_shape(QWidget& window) {
  return std::make_unique<LayerWindowShape>(window);
}

}  // namespace orv
