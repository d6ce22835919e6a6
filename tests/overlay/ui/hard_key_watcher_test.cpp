#include "overlay/ui/hard_key_watcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

#include "core/data_dir.h"
#include "overlay/ui/shared_timer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

// Keys held down as the test says; counts the readings.
class ScriptedKeys final : public KeyState {
 public:
  std::set<int> down;
  int reads = 0;
  KeySnapshot read() override {
    ++reads;
    KeySnapshot s;
    for (int code : down) s.set_down(code);
    return s;
  }
};

constexpr int SHIFT = 0x10;

class HardKeyTest : public WatcherTest {
 protected:
  HardKeyTest() : hk(qApp, &w, std::make_unique<ScriptedKeys>()) {
    keys = static_cast<ScriptedKeys*>(hk.keys.get());
    // Polls and frames only when the test asks for them.
    hk.timer->stop();
    w.timer->stop();
    w.mouse_timer->stop();
    w.scan_timer->stop();
  }

  // One poll inside the application's event loop; true when it asked the
  // application to quit. Note: the application's own exec, not a QEventLoop,
  // because after a quit every later QEventLoop::exec returns at once until
  // QCoreApplication::exec runs again.
  bool poll_quits() {
    QObject scope;  // takes the pending timers with it
    QTimer::singleShot(0, &scope, [&] {
      hk.poll();
      QTimer::singleShot(5, &scope, [] { QCoreApplication::exit(1); });
    });
    return QCoreApplication::exec() == 0;
  }

  size_t exit_lines() const {
    const std::string log = read_text(LOG_PATH);
    size_t n = 0;
    for (size_t at = 0; (at = log.find("] HARD FORCE EXIT by ESC\n", at)) != std::string::npos;
         ++at)
      ++n;
    return n;
  }

  HardKeyWatcher hk;
  ScriptedKeys* keys = nullptr;
};

struct Step {
  std::set<int> down;
  bool quits;
  bool patrol_forced;  // after the poll
};

TEST_F(HardKeyTest, EachCommandActsOnceOnTheEdgeOfItsPress) {
  const std::set<int> chord = {vk::CTRL, vk::ALT, vk::P};
  std::vector<Step> held(22, Step{chord, false, true});  // about a second
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"held a second", held},
      {"release any and press again",
       {{chord, false, true},
        {{vk::CTRL, vk::ALT}, false, true},
        {chord, false, false},
        {{vk::ALT, vk::P}, false, false},
        {chord, false, true}}},
      {"P first, then Ctrl, then Alt",
       {{{vk::P}, false, false}, {{vk::P, vk::CTRL}, false, false}, {chord, false, true}}},
      {"with Shift as well", {{{vk::CTRL, SHIFT, vk::ALT, vk::P}, false, true}}},
      {"Esc once however long it is held",
       {{{vk::ESC}, true, false},
        {{vk::ESC}, false, false},
        {{}, false, false},
        {{vk::ESC}, true, false}}},
      {"Esc skips the chord on its own poll only",
       {{{vk::ESC, vk::CTRL, vk::ALT, vk::P}, true, false},
        {{vk::ESC, vk::CTRL, vk::ALT, vk::P}, false, true}}},
  };
  for (const auto& c : cases) {
    w.patrol_forced = false;
    keys->down.clear();
    poll_quits();  // all keys up: both edges reset
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      keys->down = s.down;
      const size_t exits = exit_lines();
      EXPECT_EQ(poll_quits(), s.quits) << c.name << ", poll " << i;
      EXPECT_EQ(exit_lines(), exits + (s.quits ? 1 : 0)) << c.name << ", poll " << i;
      EXPECT_EQ(w.patrol_forced, s.patrol_forced) << c.name << ", poll " << i;
    }
  }
}

// One reading of the key state serves the whole poll, Esc and the chord alike.
TEST_F(HardKeyTest, ReadsTheKeyStateOncePerPoll) {
  keys->down = {SHIFT, vk::CTRL, vk::ALT, vk::P};
  keys->reads = 0;
  hk.poll();
  EXPECT_EQ(keys->reads, 1);
  EXPECT_TRUE(w.patrol_forced);

  keys->down = {vk::ESC};
  keys->reads = 0;
  EXPECT_TRUE(poll_quits());
  EXPECT_EQ(keys->reads, 1);
}

TEST_F(HardKeyTest, ChordStillReachesTheSwitchedOffWatcherWhichIgnoresIt) {
  w.visible_on = false;
  keys->down = {vk::CTRL, vk::ALT, vk::P};
  hk.poll();
  EXPECT_TRUE(hk._pat_down);
  EXPECT_FALSE(w.patrol_forced);
}

}  // namespace
}  // namespace orv::testing
