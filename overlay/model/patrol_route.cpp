/*
 * Builds the waypoints from inclusive edges: a 1920 by 1080 rectangle at the origin with inset 40
 * has its bottom right waypoint at (1879, 1039).
 */
#include "overlay/model/patrol_route.h"

namespace orv {

std::vector<QPoint> patrol_route(const QRect& v, int inset) {
  const int l = v.left(), t = v.top(), r = v.right(), b = v.bottom();
  return {QPoint(l + inset, t + inset), QPoint(r - inset, t + inset), QPoint(r - inset, b - inset),
          QPoint(l + inset, b - inset), v.center()};
}

}  // namespace orv
