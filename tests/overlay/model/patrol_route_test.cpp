#include "overlay/model/patrol_route.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {

namespace {

TEST(PatrolRoute, CornersInsetByFortyThenTheCentre) {
  using P = std::vector<QPoint>;
  static const struct {
    const char* name;
    QRect v;
    P want;
  } cases[] = {
      {"one screen",
       {0, 0, 1920, 1080},
       P{{40, 40}, {1879, 40}, {1879, 1039}, {40, 1039}, {959, 539}}},
      // left -3, right 2: the centre's x is 0, rounded toward zero, not -1.
      {"odd and negative", {-3, -5, 6, 9}, P{{37, 35}, {-38, 35}, {-38, -37}, {37, -37}, {0, -1}}},
      {"screen left of and above the primary",
       {-1280, -200, 3200, 1280},
       P{{-1240, -160}, {1879, -160}, {1879, 1039}, {-1240, 1039}, {319, 439}}},
  };
  for (const auto& c : cases) EXPECT_EQ(patrol_route(c.v, 40), c.want) << c.name;
}

}  // namespace

}  // namespace orv
