// The companion where the compositor keeps the pointer to itself for a while
// (sway and the other wlroots compositors, while the pointer is over a native
// window of another program): it patrols, as after a rest, rather than wait
// at the last place seen, and follows again from where the pointer is seen
// next.

#include <gtest/gtest.h>

#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

// Says what the test sets: a place, and whether it is where the pointer is.
class ScriptedPointer final : public PointerSource {
 public:
  QPoint pos() override { return at; }
  QPoint sample() override { return at; }
  bool knows() const override { return known; }

  QPoint at{200, 200};
  bool known = true;
};

class PointerUnknownTest : public WatcherTest {
 protected:
  PointerUnknownTest() {
    auto p = std::make_unique<ScriptedPointer>();
    pointer = p.get();
    w.pointer = std::move(p);
    w.v = w.desk.bounds();
    w.patrol = w._patrol_points();
    t0 = now_ms();
    sample(200, 200, true);
    frame();
  }
  void at(int64_t ms) { clock.set_ms(t0 + ms); }
  void sample(int px, int py, bool known) {
    pointer->at = QPoint(px, py);
    pointer->known = known;
    w.read_mouse();
  }
  QPointF frame() { return w.choose_target(now_ms()); }
  // One frame; whether it aimed along the patrol route.
  bool patrols() {
    const QPointF target = frame();
    return target == on_leg(w.patrol, {w.pi, w.pt});
  }

  ScriptedPointer* pointer = nullptr;
  int64_t t0 = 0;
};

TEST_F(PointerUnknownTest, PatrolsAtOnceAndNeverAimsAtTheLastPlaceSeen) {
  at(100);  // well inside the rest that would start a patrol
  sample(900, 500, false);
  EXPECT_TRUE(patrols()) << "it waited where the pointer was last seen";
  EXPECT_DOUBLE_EQ(w.pt, 0.0012);
  EXPECT_FALSE(w.say_text.isEmpty()) << "the patrol's first frame speaks, as after a rest";
  EXPECT_EQ(QPoint(w.mx, w.my), QPoint(200, 200)) << "a place not known was taken";
  // However long it stays unknown, and whatever it says meanwhile.
  for (int i = 1; i <= 200; ++i) {
    at(100 + 16 * i);
    sample(900 + i, 500, false);
    ASSERT_TRUE(patrols()) << "sample " << i;
  }
}

TEST_F(PointerUnknownTest, SeenAgainItFollowsFromThereWithoutASplit) {
  static const struct {
    const char* name;
    QPoint back;  // where the pointer is seen again, far or near the old place
  } cases[] = {{"far", {1100, 700}}, {"where it was", {200, 200}}, {"near", {210, 200}}};
  int64_t t = 0;
  for (const auto& c : cases) {
    t += 5000;
    at(t);
    sample(600, 400, false);
    frame();
    at(t + 16);
    sample(c.back.x(), c.back.y(), true);
    EXPECT_EQ(frame(), QPointF(c.back + QPoint(34, 38))) << c.name;
    EXPECT_EQ(w.sep_target, 0.0) << c.name << ": the way back is no move of the pointer";
    EXPECT_EQ(w.last_move, t0 + t + 16) << c.name;
    // The rest that starts a patrol counts from the sample that saw it again.
    at(t + 16 + 1199);
    sample(c.back.x(), c.back.y(), true);
    EXPECT_EQ(frame(), QPointF(c.back + QPoint(34, 38))) << c.name;
    at(t + 16 + 1200);
    EXPECT_TRUE(patrols()) << c.name;
  }
}

TEST_F(PointerUnknownTest, TurningPatrolOffOrSwitchingOnLeavesItWhereItIs) {
  static const struct {
    const char* name;
    void (*act)(Watcher&);
  } cases[] = {
      {"patrol forced off", [](Watcher& w) { w.toggle_patrol(); }},
      {"switched back on", [](Watcher& w) { w.apply(true); }},
  };
  for (const auto& c : cases) {
    w.patrol_forced = true;
    w.visible_on = true;
    if (c.act != cases[0].act) w.apply(false);
    w.x = 640;
    w.y = 300;
    pointer->at = QPoint(1000, 100);
    pointer->known = false;
    c.act(w);
    EXPECT_FALSE(w.patrol_forced && c.act == cases[0].act) << c.name;
    EXPECT_EQ(QPointF(w.x, w.y), QPointF(640, 300)) << c.name << ": it jumped to a stale place";
    EXPECT_TRUE(patrols()) << c.name << ": it stopped patrolling";
  }
}

}  // namespace
}  // namespace orv::testing
