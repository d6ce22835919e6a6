#pragma once
// The five-point patrol route over the desktop rectangle.

#include <QPoint>
#include <QRect>
#include <vector>

namespace orv {

// The corners of `v` moved `inset` pixels inward, clockwise from the top left,
// then the centre, by Qt's conventions (right = left + width - 1, integer centre
// rounded toward zero).
std::vector<QPoint> patrol_route(const QRect& v, int inset);

}  // namespace orv
