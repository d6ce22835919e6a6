#include "overlay/model/region_holds.h"

#include <algorithm>

namespace orv {

bool region_holds(const QVector<QRect>& region, const QRect& r) {
  if (r.isEmpty()) return true;
  // The bands go down the region without overlapping, so their bottoms rise
  // as their tops do: the first that reaches `r` is found by halving.
  auto s = std::lower_bound(region.begin(), region.end(), r.top(),
                            [](const QRect& s, int top) { return s.bottom() < top; });
  // A band's rectangles neither overlap nor touch, so the rows of `r` in a band
  // are held only by one rectangle that spans `r` alone; and the bands that
  // hold them follow one another with no row left between them.
  int row = r.top();  // the first row of `r` not yet held
  while (s != region.end() && s->top() <= row) {
    const int top = s->top(), bottom = s->bottom();
    bool held = false;
    for (; s != region.end() && s->top() == top; ++s)
      held = held || (s->left() <= r.left() && s->right() >= r.right());
    if (!held) return false;
    row = bottom + 1;
    if (row > r.bottom()) return true;
  }
  return false;
}

}  // namespace orv
