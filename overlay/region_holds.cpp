#include "overlay/region_holds.h"

bool region_holds(const QVector<QRect>& region, const QRect& r) {
  if (r.isEmpty()) return true;
  // A region's rectangles never overlap, so the parts of `r` they hold add up
  // to all of it exactly when it is held.
  qint64 held = 0;
  for (const QRect& s : region) {
    const QRect both = s & r;
    if (!both.isEmpty()) held += qint64(both.width()) * both.height();
  }
  return held == qint64(r.width()) * r.height();
}
