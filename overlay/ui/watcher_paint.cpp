#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "overlay/model/orb_look.h"
#include "overlay/platform/frame_push.h"
#include "overlay/platform/overlay_window.h"
#include "overlay/platform/window_shape.h"
#include "overlay/ui/watcher.h"

namespace orv {

void Watcher::paintEvent(QPaintEvent* e) { paint_window(*this, e); }

void Watcher::paint_window(QWidget& window, QPaintEvent*) {
  if (!visible_on) return;
  const auto surface = std::find_if(surfaces_.begin(), surfaces_.end(),
                                    [&window](const Surface& s) { return s.window == &window; });
  const QTransform view = surface != surfaces_.end() ? view_of(*surface) : QTransform();
  // Outside this paint's region the pixels keep what earlier paints left.
  if (surface != surfaces_.end()) surface->painted.add(repaint_boxes(mapped(drawn_bounds(), view)));
  QPainter p(&window);
  paint_companion(p, view);
}

void Watcher::paint_companion(QPainter& p, const QTransform& view) const {
  if (!visible_on) return;
  p.setRenderHint(QPainter::Antialiasing, true);
  if (!view.isIdentity()) p.setTransform(view, true);
  const OrbColours c = orb_colours();
  const double bx = x - v.left();
  const double by = y - v.top();
  const double ox = sep * 0.7;
  const double oy = -sep * 0.7;
  draw_orb(p, bx, by, c.ring, c.glow, c.dot, c.pulse);
  draw_orb(p, bx + ox, by + oy, c.ring, c.glow, c.dot, c.pulse);
  if (orv::now_ms() < say_until) draw_bubble(p, bx, by);
}

namespace {

// The pens, brushes and gradient stops of the orb's colours, made again only
// when a colour changes, so that a frame builds none of them.
class OrbTools {
 public:
  OrbTools& of(const QColor& ring, const QColor& glow, const QColor& dot, const QColor& pulse) {
    if (ring != ring_) ring_pen = QPen(ring_ = ring, orb::RING_PEN);
    if (glow != glow_) glow_stops = {{0, glow_ = glow}, {1, QColor(Qt::transparent)}};
    if (dot != dot_) dot_brush = QBrush(dot_ = dot);
    if (pulse != pulse_) pulse_pen = QPen(pulse_ = pulse, orb::PULSE_PEN);
    return *this;
  }
  // The glow's brush: a radial gradient centred at `c` with radius `r`.
  // Note: a brush made from a gradient allocates, so the one brush is kept
  // and its gradient moved in place. That is safe only while no painter holds
  // the brush (a painter that last filled with it does, until it fills with
  // another brush), or the painter would think its brush unchanged and paint
  // with the old gradient; then a fresh brush is made.
  const QBrush& glow_brush(QPointF c, double r) {
    if (glow_brush_.style() != Qt::RadialGradientPattern || !glow_brush_.isDetached()) {
      QRadialGradient g(c, r);
      g.setStops(glow_stops);
      glow_brush_ = QBrush(g);
      return glow_brush_;
    }
    auto& g =
        const_cast<QRadialGradient&>(*static_cast<const QRadialGradient*>(glow_brush_.gradient()));
    g.setCenter(c);
    g.setFocalPoint(c);
    g.setRadius(r);
    g.setStops(glow_stops);
    return glow_brush_;
  }
  QPen ring_pen, pulse_pen;
  QBrush dot_brush;
  QGradientStops glow_stops;

 private:
  QColor ring_, glow_, dot_, pulse_;
  QBrush glow_brush_;
};

}  // namespace

Watcher::OrbColours Watcher::orb_colours() const {
  const QColor& base = look_of(state).ring;
  return {QColor(base.red(), base.green(), base.blue(), 240),
          QColor(base.red(), base.green(), base.blue(), 90), QColor(255, 255, 255, 250),
          QColor(255, 183, 3, 90)};
}

void Watcher::draw_orb(QPainter& p, double cx, double cy, const QColor& ring, const QColor& glow,
                       const QColor& dot, const QColor& pulse) const {
  static OrbTools cache;  // the GUI thread's alone
  OrbTools& tools = cache.of(ring, glow, dot, pulse);
  const QPointF c(cx, cy);
  const double g = orb::glow_radius(radius, radius_base);
  p.setPen(Qt::NoPen);
  p.setBrush(tools.glow_brush(c, std::max(orb::GLOW_GRADIENT_MIN, g)));
  p.drawEllipse(c, g, g);

  const double r = orb::ring_radius(radius);
  p.setPen(tools.ring_pen);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r, r);

  p.setPen(Qt::NoPen);
  p.setBrush(tools.dot_brush);
  p.drawEllipse(c, orb::DOT_RADIUS, orb::DOT_RADIUS);

  if (look_of(state).pulse_ring) {
    const double pr = orb::pulse_radius(r, phase);
    p.setPen(tools.pulse_pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, pr, pr);
  }
}

DrawnBounds Watcher::placed_bounds() const {
  const double bx = x - v.left();
  const double by = y - v.top();
  QRectF bubble;
  if (orv::now_ms() < say_until) bubble = placed_bubble(bx, by).rect;
  return companion_bounds(QPointF(bx, by), QPointF(bx + sep * 0.7, by - sep * 0.7), radius,
                          radius_base, state, phase, bubble);
}

DrawnBounds Watcher::drawn_bounds() const {
  if (!visible_on) return {};
  return placed_bounds();
}

bool Watcher::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::UpdateRequest:
      // Other handlers (a finding's `say` from the scan, a state change that
      // adds the pulse ring, the companion's return to the pointer) may change
      // what is drawn after this frame's repaint was asked for. Widening the
      // request here, just before Qt paints, keeps such a change from being
      // clipped off or leaving stale pixels behind.
      request_repaint();
      break;
    case QEvent::Show:
    case QEvent::Hide:
      // The screen layers are shown and hidden with the watcher.
      for (const Surface& s : surfaces_)
        if (s.window != this) s.window->setVisible(e->type() == QEvent::Show);
      break;
    default: break;
  }
  return QWidget::event(e);
}

void Watcher::request_repaint() {
  // While switched off nothing is drawn, yet the windows keep taking presses
  // on the cores where the companion was last: a right press there is the
  // user's way back to the popup that switches it on again.
  DrawnBounds shown = placed_bounds();
  if (!visible_on) {
    shown.reach = shown.widest = shown.core;
    shown.bubble = QRectF();
  }
  // No watch: the window system always blends.
  const bool blended = !blending_ || blending_->blends();
  for (Surface& s : surfaces_) {
    const DrawnBounds seen = mapped(shown, view_of(s));
    // The shape first: pixels pushed at once must land inside it.
    s.shape->follow(seen, visible_on, blended);
    const RepaintBoxes now = repaint_boxes(seen);
    RepaintBoxes repaint = s.painted;
    repaint.add(now);
    if (s.push)
      s.push->push(repaint);
    else
      s.window->update(repaint.region());
    s.shape->drawn();
    // What is not drawn now is cleared by the repaint just asked for.
    s.painted = now;
  }
}

}  // namespace orv
