// The motion's rules without a window: when the patrol starts, how it walks the
// closed route, and how long a fast move keeps the orbs apart.
#include "overlay/model/motion.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

TEST(MotionRules, PatrolStartsAfterTheRestOrWhenForced) {
  static const struct {
    int64_t since_move;
    bool forced, patrols;
  } cases[] = {{0, false, false},
               {1199, false, false},
               {1200, false, true},
               {-5000, false, false} /* clock set back */,
               {0, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(patrolling(10'000 + c.since_move, 10'000, c.forced), c.patrols)
        << c.since_move << (c.forced ? " forced" : "");
  }
}

TEST(MotionRules, PatrolWalksEveryLegAndBackToTheFirstWaypoint) {
  const std::vector<QPoint> route{{0, 0}, {100, 0}, {100, 50}};
  PatrolLeg at;
  std::vector<int> legs{at.index};
  // 834 frames a leg: PATROL_SPEED is 0.0012.
  for (int frame = 0; frame < 3 * 834; ++frame) {
    at = next_leg(at, route.size());
    if (at.index != legs.back()) {
      EXPECT_EQ(at.share, 0.0) << "a leg starts at its waypoint";
      EXPECT_EQ(on_leg(route, at), QPointF(route[static_cast<size_t>(at.index)]));
      legs.push_back(at.index);
    }
  }
  EXPECT_EQ(legs, (std::vector<int>{0, 1, 2, 0})) << "the last leg leads back to the first";
  EXPECT_EQ(on_leg(route, {2, 0.5}), QPointF(50, 25)) << "halfway from the last to the first";
}

TEST(MotionRules, AFastMoveSplitsTheOrbsAndHoldsThemApart) {
  Split s = split_after(SPLIT_SPEED, 1000, {});
  EXPECT_EQ(s.target, SPLIT_DIST);
  EXPECT_EQ(s.until_ms, 1000 + SPLIT_HOLD_MS);
  s = split_after(SPLIT_SPEED - 0.1, 1000 + SPLIT_HOLD_MS - 1, s);
  EXPECT_EQ(s.target, SPLIT_DIST) << "a slow move within the hold keeps them apart";
  s = split_after(0, 1000 + SPLIT_HOLD_MS, s);
  EXPECT_EQ(s.target, 0.0) << "merged once the hold is over";
}

}  // namespace
}  // namespace orv
