#include "overlay/drawn_bounds.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the widest pen (the pulse ring's 3 px) plus the antialiased fringe of one
// pixel, rounded up: no pixel the painter touches lies further out.
constexpr double EDGE_SLACK = 3.0;

QRect box(QPointF c, double reach) {
  return QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect();
}

}  // namespace

DrawnBounds companion_bounds(QPointF first, QPointF second, double radius, double radius_base,
                             const std::string& state, double phase, const QRectF& bubble) {
  const double g = 32 + (radius - radius_base) * 6.0;  // glow
  const double r = std::max(9.0, radius);              // ring
  double reach = std::max(std::fabs(g), r);
  if (state != "guard") reach = std::max(reach, r + 18 + std::fabs(std::sin(phase)) * 10);
  DrawnBounds b;
  b.orbs[0] = first;
  b.orbs[1] = second;
  b.reach = reach + EDGE_SLACK;
  if (!bubble.isEmpty())
    b.bubble = bubble.adjusted(-EDGE_SLACK, -EDGE_SLACK, EDGE_SLACK, EDGE_SLACK);
  b.empty = false;
  return b;
}

QRegion bounds_boxes(const DrawnBounds& b) {
  if (b.empty) return {};
  QRegion region(box(b.orbs[0], b.reach));
  region += box(b.orbs[1], b.reach);
  if (!b.bubble.isEmpty()) region += b.bubble.toAlignedRect();
  return region;
}

QRegion bounds_discs(const DrawnBounds& b) {
  if (b.empty) return {};
  // The disc's rectangle is one pixel wider than the box so that the region's
  // stepped edge, which Qt rasterises inside the ellipse, still holds the
  // circle of radius `reach`.
  QRegion region(box(b.orbs[0], b.reach + 1), QRegion::Ellipse);
  region += QRegion(box(b.orbs[1], b.reach + 1), QRegion::Ellipse);
  if (!b.bubble.isEmpty()) region += b.bubble.toAlignedRect();
  return region;
}
