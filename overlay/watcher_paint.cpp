#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "overlay/off_hit_area.h"
#include "overlay/watcher.h"
#include "overlay/window_shape.h"

void Watcher::paintEvent(QPaintEvent* e) {
#ifdef Q_OS_WIN
  // Keeps the place last painted (painted_ stays) hit-testable: off_hit_area.h.
  if (!visible_on) return fill_off_hit_area(*this, painted_);
#endif
  // Outside this paint's region the pixels keep what earlier paints left.
  painted_ = painted_.subtracted(e->region()) | drawn_region();
  if (!visible_on) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);

  const OrbColours c = orb_colours();
  const double bx = x - v.left();
  const double by = y - v.top();
  const double ox = sep * 0.7;
  const double oy = -sep * 0.7;
  draw_orb(p, bx, by, c.ring, c.glow, c.dot, c.pulse);
  draw_orb(p, bx + ox, by + oy, c.ring, c.glow, c.dot, c.pulse);
  if (orv::now_ms() < say_until) draw_bubble(p, bx, by);
}

Watcher::OrbColours Watcher::orb_colours() const {
  const QColor& base = state == "alert" ? c_alert : state == "warn" ? c_warn : c_guard;
  return {QColor(base.red(), base.green(), base.blue(), 240),
          QColor(base.red(), base.green(), base.blue(), 90), QColor(255, 255, 255, 250),
          QColor(255, 183, 3, 90)};
}

void Watcher::draw_orb(QPainter& p, double cx, double cy, const QColor& ring, const QColor& glow,
                       const QColor& dot, const QColor& pulse) const {
  const QPointF c(cx, cy);
  const double g = 32 + (radius - radius_base) * 6.0;
  QRadialGradient gradient(c, std::max(10.0, g));
  gradient.setColorAt(0, glow);
  gradient.setColorAt(1, Qt::transparent);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawEllipse(c, g, g);

  const double r = std::max(9.0, radius);
  p.setPen(QPen(ring, 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r, r);

  p.setPen(Qt::NoPen);
  p.setBrush(dot);
  p.drawEllipse(c, 3, 3);

  if (state != "guard") {
    const double pr = r + 18 + std::fabs(std::sin(phase)) * 10;
    p.setPen(QPen(pulse, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, pr, pr);
  }
}

DrawnBounds Watcher::drawn_bounds() const {
  if (!visible_on) return {};
  const double bx = x - v.left();
  const double by = y - v.top();
  QRectF bubble;
  if (orv::now_ms() < say_until) bubble = placed_bubble(bx, by).rect;
  return companion_bounds(QPointF(bx, by), QPointF(bx + sep * 0.7, by - sep * 0.7), radius,
                          radius_base, state, phase, bubble);
}

QRegion Watcher::drawn_region() const { return bounds_boxes(drawn_bounds()); }

bool Watcher::event(QEvent* e) {
  // Other handlers (a finding's `say` from the scan, a state change that adds
  // the pulse ring, the companion's return to the pointer) may change what is
  // drawn after this frame's repaint was asked for. Widening the request here,
  // just before Qt paints, keeps such a change from being clipped off or
  // leaving stale pixels behind.
  if (e->type() == QEvent::UpdateRequest) request_repaint();
  return QWidget::event(e);
}

void Watcher::request_repaint() {
  const DrawnBounds now = drawn_bounds();
  update(painted_ | bounds_boxes(now));
  // While switched off nothing is drawn, yet the window keeps taking input
  // where the companion was last drawn: a right press there is the user's way
  // back to the popup that switches it on again.
  if (shape_ && visible_on) shape_->follow(bounds_discs(now));
}
