#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "overlay/bubble.h"
#include "overlay/off_hit_area.h"
#include "overlay/watcher.h"

namespace {

// Half the widest pen plus the antialiasing fringe, so the bounds hold every
// pixel the painter touches.
constexpr double EDGE_SLACK = 3.0;

}  // namespace

void Watcher::paintEvent(QPaintEvent*) {
#ifdef Q_OS_WIN
  // Keeps the place last painted (painted_ stays) hit-testable: off_hit_area.h.
  if (!visible_on) return fill_off_hit_area(*this, painted_);
#endif
  painted_ = drawn_region();
  if (!visible_on) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);

  const QColor& base = state == "alert" ? c_alert : state == "warn" ? c_warn : c_guard;
  const QColor ring(base.red(), base.green(), base.blue(), 240);
  const QColor glow(base.red(), base.green(), base.blue(), 90);
  const QColor dot(255, 255, 255, 250);
  const QColor pulse(255, 183, 3, 90);

  const double bx = x - v.left();
  const double by = y - v.top();
  const double ox = sep * 0.7;
  const double oy = -sep * 0.7;
  draw_orb(p, bx, by, ring, glow, dot, pulse);
  draw_orb(p, bx + ox, by + oy, ring, glow, dot, pulse);
  if (orv::now_ms() < say_until) draw_bubble(p, bx, by);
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

QRegion Watcher::drawn_region() const {
  if (!visible_on) return {};
  const double g = 32 + (radius - radius_base) * 6.0;
  const double r = std::max(9.0, radius);
  double reach = std::max(std::fabs(g), r);
  if (state != "guard") reach = std::max(reach, r + 18 + std::fabs(std::sin(phase)) * 10);
  reach += EDGE_SLACK;

  const double bx = x - v.left();
  const double by = y - v.top();
  auto around = [reach](double cx, double cy) {
    return QRectF(cx - reach, cy - reach, 2 * reach, 2 * reach).toAlignedRect();
  };
  QRegion region(around(bx, by));
  region += around(bx + sep * 0.7, by - sep * 0.7);
  if (orv::now_ms() < say_until) {
    auto doc = make_bubble_document(say_text, bubble_text_colour(state), BUBBLE_MAX_W);
    const QRectF b = bubble_rect(doc->idealWidth(), doc->size().height(), bx, by, size());
    region += b.adjusted(-EDGE_SLACK, -EDGE_SLACK, EDGE_SLACK, EDGE_SLACK).toAlignedRect();
  }
  return region;
}

void Watcher::request_repaint() { update(painted_ | drawn_region()); }
