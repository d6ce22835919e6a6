// Where the companion, whose fields are in desktop coordinates, lands on each of
// the watcher's windows.

#include "overlay/watcher.h"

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
