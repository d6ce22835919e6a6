#include "overlay/region_holds.h"

#include <algorithm>

bool region_holds(const QVector<QRect>& region, const QRect& r) {
  if (r.isEmpty()) return true;
  // The bands go down the region without overlapping, so their bottoms rise
  // as their tops do: the first that reaches `r` is found by halving, and
  // the walk stops at the first that begins below it.
  const auto first = std::lower_bound(region.begin(), region.end(), r.top(),
                                      [](const QRect& s, int top) { return s.bottom() < top; });
  // A region's rectangles never overlap, so the parts of `r` they hold add up
  // to all of it exactly when it is held.
  qint64 held = 0;
  for (auto s = first; s != region.end() && s->top() <= r.bottom(); ++s) {
    const QRect both = *s & r;
    if (!both.isEmpty()) held += qint64(both.width()) * both.height();
  }
  return held == qint64(r.width()) * r.height();
}
