#pragma once
// Whether a region holds a rectangle, worked out on the region's own
// rectangles: no region is built, so nothing is allocated.

#include <QRect>
#include <QRegion>

// True when every pixel of `r` lies in `region` (an empty `r` always does).
bool region_holds(const QRegion& region, const QRect& r);
