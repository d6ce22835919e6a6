#pragma once
// How the companion moves, frame by frame: it trails the pointer at an offset,
// splits into two orbs on a fast move of the pointer, and patrols a closed route
// over the screens once the pointer has rested. Positions are desktop
// coordinates (see DesktopMap); times are milliseconds of the wall clock.

#include <QPoint>
#include <QPointF>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

constexpr double FOLLOW_T = 0.12;    // share of the remaining distance closed per frame
constexpr double MERGE_T = 0.1;      // share of the remaining split closed per frame
constexpr int CURSOR_OFFSET_X = 34;  // the follow point sits right of and below the
constexpr int CURSOR_OFFSET_Y = 38;  // pointer, so the orb never hides what it points at

constexpr int SPLIT_SPEED = 32;           // px between two pointer samples that split the orb
constexpr double SPLIT_DIST = 22;         // px between the two orbs at the widest
constexpr int64_t SPLIT_HOLD_MS = 450;    // the split outlasts the last fast sample by this
constexpr int64_t PATROL_IDLE_MS = 1200;  // a pointer resting this long sends it on patrol
constexpr double PATROL_SPEED = 0.0012;   // share of a leg of the route covered per frame
constexpr int ROUTE_INSET = 40;           // px the route keeps from the desktop's edges

// Whether the companion patrols at `t_ms` rather than trailing the pointer:
// forced, or the pointer last moved at least PATROL_IDLE_MS ago.
bool patrolling(int64_t t_ms, int64_t last_move_ms, bool forced);

// Where on the closed patrol route the companion is: on the leg from waypoint
// `index` to the next (the last leg leads back to the first), `share` of it done.
struct PatrolLeg {
  int index = 0;
  double share = 0.0;
};
// One frame further along a route of `waypoints` points: PATROL_SPEED more of
// the leg, and at its end the start of the next.
PatrolLeg next_leg(PatrolLeg at, size_t waypoints);
// The point on the straight line of leg `at` of `route`.
QPointF on_leg(const std::vector<QPoint>& route, PatrolLeg at);

// The split the orbs ease toward, and until when a fast move holds it.
struct Split {
  double target = 0.0;
  int64_t until_ms = 0;
};
// The split after a pointer sample at `t_ms` that moved `distance` px: a fast
// move splits the orbs and holds them apart SPLIT_HOLD_MS; once the hold is
// over they merge.
Split split_after(double distance, int64_t t_ms, Split now);

// One frame of easing: FOLLOW_T of the way from `at` to `target`.
QPointF ease_toward(QPointF at, QPointF target);
// One frame of merging: MERGE_T of the way from `sep` to `target`.
double merge_toward(double sep, double target);

}  // namespace orv
