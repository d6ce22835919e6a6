#pragma once
// Whether a region holds a rectangle, worked out on the region's own
// rectangles: no region is built, so nothing is allocated.

#include <QRect>
#include <QVector>

namespace orv {

// True when every pixel of `r` lies in `region`, a banded region
// (banded_region.h), as QRegion keeps one too (an empty `r` always does).
bool region_holds(const QVector<QRect>& region, const QRect& r);

}  // namespace orv
