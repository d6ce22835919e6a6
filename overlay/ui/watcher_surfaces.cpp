// Where the companion, whose fields are in desktop coordinates, lands on each of
// the watcher's windows, and on which visual each window is.

#include <QPainter>

#include "overlay/platform/frame_push.h"
#include "overlay/platform/overlay_window.h"
#include "overlay/platform/window_shape.h"
#include "overlay/ui/watcher.h"

namespace orv {

QTransform Watcher::view_of(const Surface& s) const {
  const QPointF at(x, y);
  const double k = desk.unit(desk.screen_of(at));
  QTransform view;
  view.scale(s.zoom, s.zoom);
  view.translate(-s.offset.x(), -s.offset.y());
  if (k != 1) {
    // Drawn at the first orb's screen's factor, about the first orb.
    const QPointF b = at - QPointF(v.topLeft());
    view.translate(b.x(), b.y());
    view.scale(k, k);
    view.translate(-b.x(), -b.y());
  }
  return view;
}

QRectF Watcher::bubble_area(double bx, double by) const {
  if (desk.one_scale()) return QRectF(QPointF(), QSizeF(v.size()));
  // The screen of the first orb, in that screen's device-independent pixels
  // about the orb, as the paint handler draws.
  const QPointF b(bx, by);
  const QPointF at = b + QPointF(v.topLeft());
  const int home = desk.screen_of(at);
  const QRectF a = desk.area(home);
  const double k = desk.unit(home);
  return QRectF(b + (a.topLeft() - at) / k, a.size() / k);
}

std::function<void(QPainter&)> Watcher::paint_of(size_t i) {
  return [this, i](QPainter& p) { paint_companion(p, view_of(surfaces_[i])); };
}

// A window whose frames are pushed is on the screen's own visual while nothing
// blends it: the screen shows the same pixels, and the X server copies none of
// them. One that Qt repaints stays translucent: Qt's store for an opaque
// window keeps no alpha, so what it paints is not the premultiplied pixels
// the pushed frames are.
bool Watcher::fit_visual(size_t i) {
  Surface& s = surfaces_[i];
  if (!s.push || !blending_) return false;
  const bool translucent = blending_->blends();
  if (s.window->testAttribute(Qt::WA_TranslucentBackground) == translucent) return false;
  s.push.reset();  // it sends to the window about to go
  const bool shown = remake_overlay_window(*s.window, translucent);
  s.push = make_frame_push(*s.window, paint_of(i));
  if (!s.push) {
    // The new window takes no pushed frames after all: Qt paints it again.
    remake_overlay_window(*s.window, true);
    s.window->setUpdatesEnabled(true);
  }
  return shown;
}

void Watcher::follow_blending() {
  std::vector<QWidget*> hidden;
  for (size_t i = 0; i < surfaces_.size(); ++i)
    if (fit_visual(i)) hidden.push_back(surfaces_[i].window);
  // Shapes the new windows (no input, the cut) before they are shown.
  request_repaint();
  for (QWidget* w : hidden) w->show();
}

}  // namespace orv
