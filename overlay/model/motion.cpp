/*
 * Computes single steps of following, splitting and patrolling. The functions keep nothing
 * themselves: each takes the current value and returns the next, which the caller must store and
 * pass back.
 */
#include "overlay/model/motion.h"

#include "core/lerp.h"

namespace orv {

bool patrolling(int64_t t_ms, int64_t last_move_ms, bool forced) {
  return forced || t_ms - last_move_ms >= PATROL_IDLE_MS;
}

PatrolLeg next_leg(PatrolLeg at, size_t waypoints) {
  at.share += PATROL_SPEED;
  if (at.share >= 1) {
    // The overshoot past 1 is dropped, so a leg starts exactly on its waypoint.
    at.share = 0;
    at.index = (at.index + 1) % static_cast<int>(waypoints);
  }
  return at;
}

QPointF on_leg(const std::vector<QPoint>& route, PatrolLeg at) {
  const QPoint& a = route[static_cast<size_t>(at.index)];
  const QPoint& b = route[(static_cast<size_t>(at.index) + 1) % route.size()];
  return QPointF(lerp(a.x(), b.x(), at.share), lerp(a.y(), b.y(), at.share));
}

Split split_after(double distance, int64_t t_ms, Split now) {
  // Each fast sample restarts the hold: one at 1000 ms keeps the orbs apart until 1450.
  if (distance >= SPLIT_SPEED) return {SPLIT_DIST, t_ms + SPLIT_HOLD_MS};
  if (t_ms >= now.until_ms) now.target = 0.0;
  return now;
}

QPointF ease_toward(QPointF at, QPointF target) {
  return QPointF(lerp(at.x(), target.x(), FOLLOW_T), lerp(at.y(), target.y(), FOLLOW_T));
}

double merge_toward(double sep, double target) { return lerp(sep, target, MERGE_T); }

}  // namespace orv
