#include <gtest/gtest.h>

#include <QCursor>
#include <string>

#include "core/data_dir.h"
#include "core/lerp.h"
#include "overlay/model/line_tables.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

// The watcher with the pointer resting where the watcher last saw it.
class MotionTest : public WatcherTest {
 protected:
  MotionTest() {
    t0 = now_ms();
    QCursor::setPos(w.mx, w.my);
  }
  void at(int64_t ms) { clock.set_ms(t0 + ms); }
  void pointer_to(int px, int py) {
    QCursor::setPos(px, py);
    w.read_mouse();
  }
  QPointF frame() { return w.choose_target(now_ms()); }
  QPointF follow_point() const { return QPointF(w.mx + 34, w.my + 38); }
  std::string log_text() const { return read_text(LOG_PATH); }

  int64_t t0 = 0;
};

TEST_F(MotionTest, SplitOnlyFromThirtyTwoPixelsBetweenSamples) {
  static const struct {
    int dx, dy;
    bool split;
  } cases[] = {
      {31, 0, false}, {32, 0, true}, {0, -31, false}, {0, -32, true}, {22, 22, false} /* 31.1 */,
      {23, 23, true} /* 32.5 */};
  int64_t t = 0;
  for (const auto& c : cases) {
    t += 1000;  // well past any earlier hold
    at(t);
    pointer_to(200, 200);
    w.sep_target = 0.0;
    at(t + 500);
    pointer_to(200 + c.dx, 200 + c.dy);
    EXPECT_EQ(w.sep_target, c.split ? 22.0 : 0.0) << c.dx << "," << c.dy;
  }
}

// 400x600 at factor 1, then 400x600 device pixels at 2 to its right.
const DesktopMap ONE_TWO({{{0, 0, 400, 600}, 1}, {{400, 0, 200, 300}, 2}});

TEST_F(MotionTest, OffsetAndSplitSpeedInThePointersScreensPixels) {
  static const struct {
    const char* name;
    QPoint from, to;  // Qt's coordinates
    QPoint seen;      // desktop ones
    QPointF target;
    bool split;
  } cases[] = {
      {"first screen, 31", {100, 100}, {131, 100}, {131, 100}, {165, 138}, false},
      {"first screen, 32", {100, 100}, {132, 100}, {132, 100}, {166, 138}, true},
      {"second screen, 16 of its pixels", {450, 100}, {466, 100}, {532, 200}, {600, 276}, false},
      {"second screen, 32 of its pixels", {450, 100}, {482, 100}, {564, 200}, {632, 276}, true},
      // Reaching onto the second screen, the offset is the first's.
      {"first screen, at the boundary", {394, 300}, {395, 300}, {395, 300}, {429, 338}, false},
  };
  w.desk = ONE_TWO;
  int64_t t = 0;
  for (const auto& c : cases) {
    t += 1000;
    at(t);
    pointer_to(c.from.x(), c.from.y());
    w.sep_target = 0.0;
    at(t + 500);
    pointer_to(c.to.x(), c.to.y());
    EXPECT_EQ(QPoint(w.mx, w.my), c.seen) << c.name;
    EXPECT_EQ(frame(), c.target) << c.name;
    EXPECT_EQ(w.sep_target, c.split ? 22.0 : 0.0) << c.name;
  }
  w._reset_to_mouse();
  EXPECT_EQ(QPointF(w.x, w.y), QPointF(395 + 34, 300 + 38)) << "back to the pointer";
}

TEST_F(MotionTest, PatrolKeepsToTheScreens) {
  // Two square screens joined along their tops by a thin one: straight lines
  // between the waypoints cross the gap below the thin one.
  w.desk = DesktopMap({{{0, 0, 600, 600}, 1}, {{600, 0, 800, 100}, 1}, {{1400, 0, 600, 600}, 1}});
  w.v = w.desk.bounds();
  w.patrol = w._patrol_points();
  w.patrol_forced = true;
  int off_line = 0;
  for (int i = 0; i < 5 * 834; ++i) {
    const QPointF target = frame();
    ASSERT_EQ(w.desk.onto_screens(target), target) << "frame " << i;
    const QPoint a = w.patrol[w.pi], b = w.patrol[(w.pi + 1) % 5];
    if (QPointF(lerp(a.x(), b.x(), w.pt), lerp(a.y(), b.y(), w.pt)) != target) ++off_line;
  }
  EXPECT_GT(off_line, 0) << "the route never crossed the gap";
}

TEST_F(MotionTest, SplitIsHeldFor450MsAfterTheLastFastSample) {
  pointer_to(w.mx + 40, w.my);
  EXPECT_EQ(w.split_until, t0 + 450);
  at(300);
  pointer_to(w.mx + 40, w.my);  // a second fast move starts the hold again
  at(749);
  pointer_to(w.mx + 1, w.my);
  EXPECT_EQ(w.sep_target, 22.0);
  at(750);
  pointer_to(w.mx, w.my);
  EXPECT_EQ(w.sep_target, 0.0);
}

TEST_F(MotionTest, PatrolStartsAfterTheRestAndSpeaksOnItsFirstFrame) {
  at(1199);
  EXPECT_EQ(frame(), follow_point());
  EXPECT_EQ(w.pt, 0.0);
  EXPECT_EQ(w.say_until, 0);

  at(1200);
  const QPointF target = frame();
  EXPECT_DOUBLE_EQ(w.pt, 0.0012);
  EXPECT_DOUBLE_EQ(target.x(), w.patrol[0].x() + (w.patrol[1].x() - w.patrol[0].x()) * 0.0012);
  EXPECT_EQ(w.last_patrol_say, t0 + 1200);
  EXPECT_EQ(w.say_until, t0 + 1200 + 2600);
  EXPECT_FALSE(w.say_text.isEmpty());

  at(1300);
  pointer_to(w.mx + 1, w.my);  // any move ends the patrol
  EXPECT_EQ(frame(), follow_point());
}

TEST_F(MotionTest, ForcedPatrolIgnoresThePointerButStillSplits) {
  w.patrol_forced = true;
  pointer_to(w.mx + 50, w.my);
  EXPECT_EQ(w.sep_target, 22.0);
  frame();
  EXPECT_DOUBLE_EQ(w.pt, 0.0012);
}

TEST_F(MotionTest, EachSegmentTakes834FramesAndTheRouteWraps) {
  w.patrol_forced = true;
  for (int i = 0; i < 833; ++i) frame();
  EXPECT_EQ(w.pi, 0);
  EXPECT_LT(w.pt, 1.0);
  // The frame that completes a segment aims at the waypoint just reached.
  EXPECT_EQ(frame(), QPointF(w.patrol[1]));
  EXPECT_EQ(w.pi, 1);
  EXPECT_EQ(w.pt, 0.0);
  w.pi = 0;
  w.pt = 0.0;
  QPointF last;
  for (int i = 0; i < 5 * 834; ++i) last = frame();
  EXPECT_EQ(w.pi, 0);
  EXPECT_EQ(last, QPointF(w.patrol[0]));
}

TEST_F(MotionTest, PatrolLinesNeedMoreThan7000MsBetweenThem) {
  w.patrol_forced = true;
  frame();
  EXPECT_EQ(w.last_patrol_say, t0);
  w.say_text = "marker";
  at(7000);
  frame();
  EXPECT_EQ(w.say_text, "marker");
  EXPECT_EQ(w.last_patrol_say, t0);
  at(7001);
  frame();
  EXPECT_NE(w.say_text, "marker");
  EXPECT_EQ(w.last_patrol_say, t0 + 7001);
}

TEST_F(MotionTest, PatrolLineBySlotChoiceAndStatePrefix) {
  static const struct {
    int hour;
    GuardState state;
    std::size_t choice;
    const char* want;
  } cases[] = {
      {6, GuardState::guard, 1, u8"아침 점검 중 · 이상 없음"},
      {12, GuardState::warn, 0, u8"<b>주의</b> · 시스템 감시 중…"},
      {18, GuardState::alert, 2, u8"<b>경보</b> · ORVALUNE 저녁 순찰 중…"},
      {3, GuardState::guard, 4, u8"야간 보안 유지 중"},
      {23, GuardState::alert, 0, u8"<b>경보</b> · 야간 감시 모드"},
  };
  for (const auto& c : cases) {
    clock.set_utc(2025, 12, 6, c.hour, 0, 0);
    w.state = c.state;
    w.patrol_forced = true;
    w.last_patrol_say = 0;
    random->choices = {c.choice};
    frame();
    EXPECT_EQ(w.say_text.toStdString(), c.want) << c.hour << " h " << state_text(c.state);
  }
}

TEST_F(MotionTest, ChatterWhileFollowingBelowThreeInAThousand) {
  static const struct {
    double draw;
    std::size_t choice;
    bool spoken;
  } cases[] = {{0.0029, 4, true}, {0.003, 0, false}, {0.0, 1, true}};
  int64_t t = 0;
  for (const auto& c : cases) {
    t += 2000;  // past the gap of say
    at(t);
    w.last_move = now_ms();
    w.say_text.clear();
    random->reals = {c.draw};
    random->choices = {c.choice};
    frame();
    // The line goes to the bubble exactly as written, the fifth one's lone
    // closing tag included.
    EXPECT_EQ(w.say_text.toStdString(), c.spoken ? SAY_LINES[c.choice] : "") << c.draw;
  }
}

TEST_F(MotionTest, TogglePatrolOnAndOff) {
  w.pi = 3;
  w.pt = 0.5;
  w.last_patrol_say = 42;
  const std::size_t before = log_text().size();
  w.toggle_patrol();
  EXPECT_TRUE(w.patrol_forced);
  EXPECT_EQ(w.say_text.toStdString(), u8"<b>순찰 모드</b> ON");
  EXPECT_EQ(w.pi, 3);
  EXPECT_EQ(w.pt, 0.5);
  EXPECT_EQ(w.last_patrol_say, 42);
  EXPECT_NE(log_text().find("] PATROL FORCED ON\n", before), std::string::npos);

  at(500);
  QCursor::setPos(321, 123);  // the companion jumps here, no easing, no split
  w.sep = 10;
  w.sep_target = 22;
  w.toggle_patrol();
  EXPECT_FALSE(w.patrol_forced);
  EXPECT_EQ(w.x, 321 + 34);
  EXPECT_EQ(w.y, 123 + 38);
  EXPECT_EQ(w.sep, 0.0);
  EXPECT_EQ(w.sep_target, 0.0);
  EXPECT_EQ(w.last_move, t0 + 500);
  EXPECT_EQ(w.say_text.toStdString(), u8"<b>순찰 모드</b> OFF");
  EXPECT_EQ(w.say_until, t0 + 500 + 2600);
  EXPECT_NE(log_text().find("] PATROL FORCED OFF\n", before), std::string::npos);
}

TEST_F(MotionTest, TogglePatrolWhileSwitchedOffDoesNothing) {
  w.visible_on = false;
  const std::string log_before = log_text();
  w.toggle_patrol();
  EXPECT_FALSE(w.patrol_forced);
  EXPECT_TRUE(w.say_text.isEmpty());
  EXPECT_EQ(log_text(), log_before);
}

}  // namespace
}  // namespace orv::testing
