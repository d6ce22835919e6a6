#include "overlay/drawn_bounds.h"

#include <QVector>
#include <algorithm>
#include <cmath>

namespace {

// Half the widest pen (the pulse ring's 3 px) plus the antialiased fringe of one
// pixel, rounded up: no pixel the painter touches lies further out.
constexpr double EDGE_SLACK = 3.0;

QRect box(QPointF c, double reach) {
  return QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect();
}

// Rows of this many pixels make up a disc: few enough rectangles to build and
// send every frame, close enough to the circle.
constexpr int DISC_ROW = 4;

// Whole-pixel rows that together cover the disc of radius `reach` around `c`.
QRegion disc(QPointF c, double reach) {
  const int top = static_cast<int>(std::floor(c.y() - reach));
  const int bottom = static_cast<int>(std::ceil(c.y() + reach));
  QVector<QRect> rows;
  for (int y0 = top; y0 < bottom; y0 += DISC_ROW) {
    const int y1 = std::min(y0 + DISC_ROW, bottom);
    // The row is widest where it comes nearest the centre.
    const double dy = std::max({0.0, y0 - c.y(), c.y() - y1});
    const double half = std::sqrt(std::max(0.0, reach * reach - dy * dy));
    const int x0 = static_cast<int>(std::floor(c.x() - half));
    const int x1 = static_cast<int>(std::ceil(c.x() + half));
    rows.push_back(QRect(x0, y0, x1 - x0, y1 - y0));
  }
  QRegion region;
  region.setRects(rows.constData(), rows.size());
  return region;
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
  QRegion region = disc(b.orbs[0], b.reach);
  region += disc(b.orbs[1], b.reach);
  if (!b.bubble.isEmpty()) region += b.bubble.toAlignedRect();
  return region;
}
