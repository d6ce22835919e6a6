#include "core/clock.h"
#include "core/event_log.h"
#include "core/time_slot.h"
#include "overlay/model/line_tables.h"
#include "overlay/model/orb_look.h"
#include "overlay/ui/watcher.h"

namespace orv {

void Watcher::read_mouse() {
  if (!visible_on) return;
  const QPoint seen = pointer->sample();
  const int64_t t = orv::now_ms();
  // Where the compositor keeps the pointer to itself, the last place seen is
  // stale: the companion patrols rather than wait there.
  if (!pointer->knows()) {
    pointer_unknown = true;
    return;
  }
  const QPointF p = desk.from_qt(seen);
  // Seen again: it follows from here, and the way from the stale place to
  // here was no move of the pointer's (no split).
  const bool back = pointer_unknown;
  pointer_unknown = false;
  const double d = back ? 0.0 : desk.distance(QPointF(mx, my), p);
  mx = qRound(p.x());
  my = qRound(p.y());
  if (d > 0 || back) last_move = t;
  const Split split = split_after(d, t, {sep_target, split_until});
  sep_target = split.target;
  split_until = split.until_ms;
}

QPointF Watcher::choose_target(int64_t t) {
  if (!patrolling(t, last_move, patrol_forced || pointer_unknown)) {
    if (rng->uniform() < CHATTER_CHANCE)
      say(QString::fromUtf8(SAY_LINES[rng->choice(SAY_LINES.size())]));
    return desk.follow_point(QPointF(mx, my), QPointF(CURSOR_OFFSET_X, CURSOR_OFFSET_Y));
  }

  const PatrolLeg leg = next_leg({pi, pt}, patrol.size());
  pi = leg.index;
  pt = leg.share;
  // Where the straight line between two waypoints crosses a gap between
  // screens, the companion keeps to the nearest screen's edge.
  const QPointF target = desk.onto_screens(on_leg(patrol, leg));

  if (t - last_patrol_say > PATROL_SAY_GAP_MS) {
    last_patrol_say = t;
    const auto& lines = patrol_lines_for(orv::time_slot());
    say_patrol(QString::fromUtf8(look_of(state).patrol_prefix) +
               QString::fromUtf8(lines[rng->choice(lines.size())]));
  }
  return target;
}

std::vector<QPoint> Watcher::_patrol_points() const { return desk.patrol_route(v, ROUTE_INSET); }

void Watcher::_reset_to_mouse() {
  const QPoint seen = pointer->pos();
  // Where the pointer cannot be known, the companion stays where it is and
  // patrols on from there.
  pointer_unknown = !pointer->knows();
  if (!pointer_unknown) {
    const QPointF p = desk.from_qt(seen);
    mx = qRound(p.x());
    my = qRound(p.y());
    const QPointF at =
        desk.follow_point(QPointF(mx, my), QPointF(CURSOR_OFFSET_X, CURSOR_OFFSET_Y));
    x = at.x();
    y = at.y();
  }
  sep = 0.0;
  sep_target = 0.0;
  split_until = 0;
  say_until = 0;
  last_move = orv::now_ms();
}

void Watcher::toggle_patrol() {
  if (!visible_on) return;
  patrol_forced = !patrol_forced;
  if (patrol_forced) {
    say_patrol(QString::fromUtf8("<b>순찰 모드</b> ON"));
    orv::log("PATROL FORCED ON");
  } else {
    orv::log("PATROL FORCED OFF");
    _reset_to_mouse();
    say_patrol(QString::fromUtf8("<b>순찰 모드</b> OFF"));
  }
  emit patrol_changed();
}

}  // namespace orv
