#pragma once
// The pixels of a frame's drawn bounds as QRegions, the reference the program's
// own rectangle lists (drawn_bounds.h) are held against: QRegion joins and
// compares pixel sets however their rectangles are cut.

#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QVector>
#include <cmath>

#include "overlay/model/drawn_bounds.h"

namespace orv::testing {

// The pixels of `rects`, which may overlap (QRegion::setRects wants them apart).
inline QRegion region_of(const QVector<QRect>& rects) {
  QRegion out;
  for (const QRect& r : rects) out += r;
  return out;
}

// The device pixels whose centres lie within `reach` of `c`, each pixel tried
// on its own; those of a row lie side by side, as the disc is convex.
inline QRegion pixels_within(QPointF c, double reach) {
  QVector<QRect> rows;
  const int left = static_cast<int>(std::floor(c.x() - reach)) - 1;
  const int top = static_cast<int>(std::floor(c.y() - reach)) - 1;
  const int right = static_cast<int>(std::ceil(c.x() + reach)) + 1;
  const int bottom = static_cast<int>(std::ceil(c.y() + reach)) + 1;
  for (int y = top; y <= bottom; ++y) {
    QRect row;
    for (int x = left; x <= right; ++x) {
      const double dx = x + 0.5 - c.x(), dy = y + 0.5 - c.y();
      if (dx * dx + dy * dy <= reach * reach) row |= QRect(x, y, 1, 1);
    }
    if (!row.isEmpty()) rows.push_back(row);
  }
  QRegion out;
  out.setRects(rows.constData(), rows.size());
  return out;
}

// What takes a press on a window of `dpr` device pixels per unit: the device
// pixels whose centres lie within an orb's core.
inline QRegion core_pixels(const DrawnBounds& b, double dpr) {
  if (b.empty) return {};
  return pixels_within(b.orbs[0] * dpr, b.core * dpr) |
         pixels_within(b.orbs[1] * dpr, b.core * dpr);
}

// Each orb's core pixels within `inside`, the second empty where the orbs'
// cores are the same pixels (one window takes every press then).
inline void each_core_pixels(const DrawnBounds& b, double dpr, const QRect& inside,
                             QRegion (&out)[2]) {
  for (int i = 0; i < 2; ++i)
    out[i] = b.empty ? QRegion() : pixels_within(b.orbs[i] * dpr, b.core * dpr) & inside;
  if ((out[0] ^ out[1]).isEmpty()) out[1] = QRegion();
}

// The pixels the window's shape covers for discs of radius `reach`, as the
// program's rows lay them out.
inline QRegion covering_region(const DrawnBounds& b, double reach, double dpr) {
  QVector<QRect> rows;
  covering_rows(b, reach, dpr, rows);
  return region_of(rows);
}

}  // namespace orv::testing
