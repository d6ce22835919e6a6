#include "core/clock.h"

#include <gtest/gtest.h>

#include "core/lerp.h"
#include "core/time_slot.h"
#include "tests/support/fake_clock.h"

namespace orv {
namespace {

TEST(TimeSlot, HourBoundaries) {
  static const struct {
    int hour, minute;
    const char* slot;
  } cases[] = {
      {0, 0, "night"},  {4, 59, "night"},  {5, 0, "morning"},  {10, 59, "morning"},
      {11, 0, "day"},   {16, 59, "day"},   {17, 0, "evening"}, {21, 59, "evening"},
      {22, 0, "night"}, {23, 59, "night"},
  };
  testing::FakeClock clock;
  for (const auto& c : cases) {
    clock.set_utc(2026, 12, 20, c.hour, c.minute, 0);
    EXPECT_EQ(time_slot(), c.slot) << c.hour << ":" << c.minute;
  }
}

TEST(Clock, MillisecondsTruncateTheSameWallSeconds) {
  testing::FakeClock clock(1'765'000'000.9999);
  EXPECT_EQ(now_ms(), 1'765'000'000'999LL);  // exceeds 32 bits, truncated not rounded
  EXPECT_DOUBLE_EQ(wall_seconds(), 1'765'000'000.9999);
}

TEST(Clock, RealClockIsBackAfterTheFake) {
  { testing::FakeClock clock(5.0); }
  EXPECT_GT(now_ms(), 1'700'000'000'000LL);
}

TEST(Lerp, EndsAndFraction) {
  EXPECT_DOUBLE_EQ(lerp(10, 20, 0), 10);
  EXPECT_DOUBLE_EQ(lerp(10, 20, 1), 20);
  EXPECT_DOUBLE_EQ(lerp(10, 20, 0.12), 11.2);
  EXPECT_DOUBLE_EQ(lerp(10, 20, 1.5), 25);  // not clamped
}

}  // namespace
}  // namespace orv
