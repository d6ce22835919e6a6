// The wall clock set back by a minute: every time-gated action waits until the
// clock has caught up with the time it last happened, and every hold lasts that
// much longer; frames keep running meanwhile.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <functional>

#include "core/clock.h"
#include "core/data_dir.h"
#include "overlay/ui/onoff_popup.h"
#include "tests/support/scripted_lister.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

constexpr int64_t BACK_MS = 60'000;

class ClockBackTest : public WatcherTest {
 public:
  // For the cases' functions.
  using WatcherTest::w;

  ClockBackTest() {
    saved_log_path_ = LOG_PATH;
    LOG_PATH = dir.file("log.txt");
    w.brain.path = dir.file("db.json");
    w.brain.load();
    w.lister = &lister;  // no connections
  }
  ~ClockBackTest() override {
    close_popups();
    LOG_PATH = saved_log_path_;
  }

  // The pointer as if it had moved by `d` pixels since the last reading.
  void move_pointer(int d) {
    const QPoint p = QCursor::pos();
    w.mx = p.x() - d;
    w.my = p.y();
    w.read_mouse();
  }

  bool following() {
    const QPointF target = w.choose_target(now_ms());
    return target == QPointF(w.mx + CURSOR_OFFSET_X, w.my + CURSOR_OFFSET_Y);
  }

  // The bubble's translucent red fill is on screen.
  bool bubble_shown() {
    const QImage img = render();
    for (int y = 0; y < img.height(); y += 2)
      for (int x = 0; x < img.width(); x += 2) {
        const QColor c = colour_at(img, x, y);
        if (c.alpha() > 40 && c.alpha() < 70 && c.red() > 230 && c.green() < 110) return true;
      }
    return false;
  }

  static void close_popups() {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* popup = qobject_cast<OnOffPopup*>(t)) delete popup;
  }

  TempDir dir;
  ScriptedLister lister;

 protected:
  std::string saved_log_path_;
};

TEST_F(ClockBackTest, GatedActionsWaitForTheClockToCatchUp) {
  static const struct {
    const char* name;
    int64_t gap_ms;  // how long the action waits after it last happened
    std::function<void(ClockBackTest&)> happen;
    std::function<bool(ClockBackTest&)> happens;  // tries it again: did it happen?
  } cases[] = {
      {"accepted speech", Watcher::TALK_MIN_GAP_MS, [](ClockBackTest& t) { t.w.say("first"); },
       [](ClockBackTest& t) {
         t.w.say("again");
         return t.w.say_text == "again";
       }},
      {"opening the popup", Watcher::MENU_GAP_MS,
       [](ClockBackTest& t) {
         t.w.show_onoff_menu();
         close_popups();
       },
       [](ClockBackTest& t) {
         t.w.show_onoff_menu();
         const bool opened = t.w._menu_open;
         close_popups();
         return opened;
       }},
      {"ending a split", SPLIT_HOLD_MS, [](ClockBackTest& t) { t.move_pointer(100); },
       [](ClockBackTest& t) {
         t.move_pointer(0);
         return t.w.sep_target == 0.0;
       }},
      {"starting patrol", PATROL_IDLE_MS, [](ClockBackTest& t) { t.move_pointer(1); },
       [](ClockBackTest& t) { return !t.following(); }},
      {"patrol lines", Watcher::PATROL_SAY_GAP_MS + 1,
       [](ClockBackTest& t) {
         t.w.patrol_forced = true;
         t.w.choose_target(now_ms());
       },
       [](ClockBackTest& t) {
         t.w.say_text.clear();
         t.w.choose_target(now_ms());
         return !t.w.say_text.isEmpty();
       }},
  };
  int64_t T = 1'766'000'000'000;
  for (const auto& c : cases) {
    T += 1'000'000;  // far from the times the case before left behind
    clock.set_ms(T);
    c.happen(*this);
    clock.set_ms(T - BACK_MS + c.gap_ms + 10);  // the gap has passed since the clock went back
    w.tick();                                   // a frame meanwhile
    EXPECT_FALSE(c.happens(*this)) << c.name << ": did not wait";
    clock.set_ms(T + c.gap_ms - 10);
    EXPECT_FALSE(c.happens(*this)) << c.name << ": before the clock caught up";
    clock.set_ms(T + c.gap_ms + 10);
    EXPECT_TRUE(c.happens(*this)) << c.name << ": once the clock caught up";
  }
}

TEST_F(ClockBackTest, HoldsLastUntilTheClockCatchesUp) {
  static const struct {
    const char* name;
    int64_t hold_ms;
    std::function<void(ClockBackTest&)> start;
    std::function<bool(ClockBackTest&)> held;
  } cases[] = {
      {"a shown bubble", Watcher::BUBBLE_SHOW_MS,
       [](ClockBackTest& t) { t.w.say_patrol("<b>hold</b>"); },
       [](ClockBackTest& t) { return t.bubble_shown(); }},
      {"the alert state", 10'000,
       [](ClockBackTest& t) { t.w._hold_state(GuardState::alert, Watcher::STATE_HOLD_ALERT_SEC); },
       [](ClockBackTest& t) {
         t.w.scan();  // no findings
         return t.w.state == GuardState::alert;
       }},
      {"the warn state", 6'000,
       [](ClockBackTest& t) { t.w._hold_state(GuardState::warn, Watcher::STATE_HOLD_WARN_SEC); },
       [](ClockBackTest& t) {
         t.w.scan();
         return t.w.state == GuardState::warn;
       }},
  };
  int64_t T = 1'766'000'000'000;
  for (const auto& c : cases) {
    T += 1'000'000;
    clock.set_ms(T);
    c.start(*this);
    clock.set_ms(T - BACK_MS + c.hold_ms + 10);
    EXPECT_TRUE(c.held(*this)) << c.name << ": ended by the time since the clock went back";
    clock.set_ms(T + c.hold_ms - 10);
    EXPECT_TRUE(c.held(*this)) << c.name << ": before the clock caught up";
    clock.set_ms(T + c.hold_ms + 10);
    EXPECT_FALSE(c.held(*this)) << c.name << ": once the clock caught up";
  }
}

}  // namespace
}  // namespace orv::testing
