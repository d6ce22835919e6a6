// Watcher::scan applies the scan's worst finding: guard state and its hold,
// the bubble, the log line; and does nothing while switched off.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/data_dir.h"
#include "tests/support/scripted_lister.h"
#include "tests/support/temp_dir.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

// Points the log and the pattern store into a temporary directory and feeds scan() from a scripted
// connection table. LOG_PATH is global, so the destructor puts the old value back, before the
// member dir is destroyed.
class ScanApplyTest : public WatcherTest {
 protected:
  ScanApplyTest() {
    saved_log_path_ = LOG_PATH;
    LOG_PATH = dir.file("log.txt");
    // The path has to be set before load(), which reads from it.
    w.brain.path = db_path();
    w.brain.load();
    w.lister = &lister;
  }
  ~ScanApplyTest() override { LOG_PATH = saved_log_path_; }

  std::string db_path() const { return dir.file("db.json"); }
  std::string log() const { return read_text(LOG_PATH); }

  TempDir dir;
  ScriptedLister lister;

 private:
  std::string saved_log_path_;
};

TEST_F(ScanApplyTest, FindingSetsStateBubbleAndLogLine) {
  static const struct {
    const char* name;
    int connections;  // to one new, ordinary address on port 443
    GuardState state;
    double hold;
    const char* bubble;
    const char* log_line;
  } cases[] = {
      {"alert", 7, GuardState::alert, 10.0,
       "<b>경보</b> ALERT(h=7, s=14.4, b=7, p=443)<br><span style='opacity:.9'>IP: 8.8.4.4</span>",
       "] ALERT(h=7, s=14.4, b=7, p=443) ip=8.8.4.4\n"},
      {"warning", 5, GuardState::warn, 6.0,
       "<b>주의</b> WARN(h=5, s=8.4, b=5, p=443)<br><span style='opacity:.9'>IP: 8.8.4.4</span>",
       "] WARN(h=5, s=8.4, b=5, p=443) ip=8.8.4.4\n"},
  };
  for (const auto& c : cases) {
    // Each case needs a clean start: an old log could satisfy the search, a remembered address
    // would no longer be new, and with the clock standing still the minimum gap between spoken
    // lines could refuse the second bubble.
    std::filesystem::remove(LOG_PATH);
    w.brain.db = {};
    w.last_say = 0;
    w.state = GuardState::guard;
    // Equal entries, one per connection; their number comes back as h and b in the expected text.
    lister.table = std::vector<ScriptedConnection>(c.connections, {"8.8.4.4", 443});
    w.scan();
    EXPECT_EQ(w.state, c.state) << c.name;
    EXPECT_DOUBLE_EQ(w.state_until, clock.wall_seconds() + c.hold) << c.name;
    EXPECT_EQ(w.say_text.toStdString(), c.bubble) << c.name;
    const std::string lines = log();
    EXPECT_NE(lines.find(c.log_line), std::string::npos) << c.name << ": " << lines;
  }
}

// The end of a hold is inclusive: an alert raised at t still stands in a scan at t + 10 and falls
// back at t + 10.001. The table is emptied first, so no new finding renews the hold.
TEST_F(ScanApplyTest, HeldStateFallsBackOnTheFirstScanAfterTheHold) {
  static const struct {
    int connections;
    GuardState state;
    double hold;
  } cases[] = {{7, GuardState::alert, 10.0}, {5, GuardState::warn, 6.0}};
  for (const auto& c : cases) {
    w.brain.db = {};
    const double t = 1'766'000'000.0;
    clock.set(t);
    lister.table = std::vector<ScriptedConnection>(c.connections, {"8.8.4.4", 443});
    w.scan();
    ASSERT_EQ(w.state, c.state);
    lister.table.clear();
    clock.set(t + c.hold);
    w.scan();
    EXPECT_EQ(w.state, c.state) << state_text(c.state) << " at the end of its hold";
    clock.set(t + c.hold + 0.001);
    w.scan();
    EXPECT_EQ(w.state, GuardState::guard) << state_text(c.state) << " just after its hold";
  }
}

// Five connections would raise a warning and write the store if scanned. The 60 seconds run far
// past the 6 second hold, yet the state stays, because only a scan that runs lets it fall back.
TEST_F(ScanApplyTest, SwitchedOffScansNothingAndKeepsTheHeldState) {
  lister.table = std::vector<ScriptedConnection>(5, {"8.8.4.4", 443});
  w._hold_state(GuardState::warn, 6.0);
  w.visible_on = false;
  w.scan();
  clock.advance(60.0);
  w.scan();
  EXPECT_EQ(lister.calls, 0);
  EXPECT_EQ(w.brain.size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(db_path()));
  EXPECT_EQ(w.state, GuardState::warn);

  w.visible_on = true;
  // Without this the scan would find the five connections and warn afresh.
  lister.table.clear();
  w.scan();
  EXPECT_EQ(w.state, GuardState::guard);
}

// A null lister ends the scan before the state is looked at, so even an alert set without a hold
// stays.
TEST_F(ScanApplyTest, WithoutListerNothingIsScanned) {
  w.lister = nullptr;
  w.state = GuardState::alert;
  w.scan();
  EXPECT_EQ(w.state, GuardState::alert);
  EXPECT_FALSE(std::filesystem::exists(db_path()));
}

TEST_F(ScanApplyTest, AStateThatNamesNoneIsTakenAsGuard) {
  w._hold_state(GuardState::alert, 10.0);
  int changes = 0;
  // Connected after the hold, so the change to alert is not counted.
  QObject::connect(&w, &Watcher::look_changed, [&] { ++changes; });
  w._set_state(static_cast<GuardState>(7));
  EXPECT_EQ(w.state, GuardState::guard);
  EXPECT_STREQ(state_text(w.state), "guard");
  EXPECT_EQ(changes, 1) << "the tray hears of the change";
}

}  // namespace
}  // namespace orv::testing
