// One scan: which connections reach the store, the verdicts, the worst finding,
// saving on even seconds, and a lister that breaks off.
#include "watch/scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fake_clock.h"
#include "tests/support/scripted_lister.h"
#include "tests/support/temp_dir.h"

namespace {

using orv::testing::FakeClock;
using orv::testing::ScriptedConnection;
using orv::testing::ScriptedLister;

// An even second, so every scan of a test saves unless it moves the clock.
constexpr double T0 = 1'700'000'000.25;

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() : clock(T0) {}

  // A store on the test's own file, optionally holding `json` first.
  orv::PatternBrain& brain(const std::string& json = "") {
    // With no `json`, a file already at this path stays and is what the store loads, so tests that
    // loop over cases and need an empty store remove the file first.
    if (!json.empty()) orv::testing::write_all(db_path(), json);
    // emplace destroys the previous store before building the new one, so a reference from an
    // earlier brain() call must not be used after this.
    brain_.emplace(db_path());
    return *brain_;
  }
  std::string db_path() const { return dir.file("db.json"); }
  // Only looks for the file, so it tells of the latest scan only if the file was removed
  // beforehand.
  bool saved() const { return std::filesystem::exists(db_path()); }

  std::string scan_text(orv::PatternBrain& b) {
    std::optional<orv::Finding> f = orv::scan_connections(lister, b, owners);
    return f ? f->text + " ip=" + f->address : "";
  }

  orv::testing::TempDir dir;
  FakeClock clock;
  ScriptedLister lister;
  orv::ConnectionOwners owners;
  // Declared last and so destroyed first, while the clock and the folder still exist.
  std::optional<orv::PatternBrain> brain_;
};

TEST_F(ScanTest, OnlyWatchedConnectionsReachTheStore) {
  static const struct {
    const char* name;
    ScriptedConnection c;
    bool watched;
  } cases[] = {
      {"public, established", {"8.8.8.8", 443}, true},
      {"IPv6 loopback is not private", {"::1", 443}, true},
      {"10.x", {"10.1.2.3", 443}, false},
      {"127.x", {"127.0.0.1", 443}, false},
      {"192.168.x", {"192.168.0.10", 443}, false},
      {"172.16.x", {"172.16.0.1", 443}, false},
      {"allowed port 5000", {"8.8.8.8", 5000}, false},
      {"allowed port 8000", {"8.8.8.8", 8000}, false},
      {"not established", {"8.8.8.8", 443, false}, false},
      {"no remote endpoint", {"8.8.8.8", 443, true, false}, false},
      {"empty address", {"", 443}, false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(db_path());
    orv::PatternBrain& b = brain();
    lister.table = {c.c};
    orv::scan_connections(lister, b, owners);
    EXPECT_EQ(b.size(), c.watched ? 1u : 0u) << c.name;
    EXPECT_EQ(saved(), c.watched) << c.name;
  }
}

// The same store is kept for all six scans, so hits add up in memory whether or not a scan saves.
// The expected scores fit 0.8 per sighting, 2.2 more from the fourth on, less 0.06 per second
// passed: the fifth gives 4.0 + 4.4 - 0.24 = 8.16, the sixth 4.8 + 6.6 - 0.3 = 11.1.
TEST_F(ScanTest, LongLivedConnectionWarnsOnTheFifthScanAndAlertsOnTheSixth) {
  orv::PatternBrain& b = brain();
  lister.table = {{"8.8.8.8", 443}};
  const char* want[] = {"",
                        "",
                        "",
                        "",
                        "WARN(h=5, s=8.2, b=5, p=443) ip=8.8.8.8",
                        "ALERT(h=6, s=11.1, b=6, p=443) ip=8.8.8.8"};
  for (int scan = 0; scan < 6; ++scan) {
    EXPECT_EQ(scan_text(b), want[scan]) << "scan " << scan + 1;
    clock.advance(1.0);
  }
}

// The highest score decides, not the kind of verdict: a warning at 6.5 beats an alert at 5.0 in
// either order, and on a tie the later connection replaces the earlier.
TEST_F(ScanTest, WorstFinding) {
  // Records of the same instant as the scan, so nothing drains: "burst7" gets
  // its seventh sighting in ten seconds at score 2.0 + 0.8 + 2.2 = 5.0 (an
  // alert by burst), the others 5.7 + 0.8 = 6.5 (a warning).
  const std::string t = std::to_string(T0);
  const std::string burst6 = "[" + t + ", " + t + ", " + t + ", " + t + ", " + t + ", " + t + "]";
  const std::string db = "{\"1.0.0.7\": {\"hits\": 6, \"score\": 2.0, \"last\": " + t +
                         ", \"burst\": " + burst6 + "}, " +
                         "\"2.0.0.1\": {\"hits\": 1, \"score\": 5.7, \"last\": " + t + "}, " +
                         "\"3.0.0.1\": {\"hits\": 1, \"score\": 5.7, \"last\": " + t + "}, " +
                         "\"4.0.0.1\": {\"hits\": 1, \"score\": [5.7], \"last\": " + t + "}}";
  static const struct {
    const char* name;
    std::vector<ScriptedConnection> table;
    const char* want;
  } cases[] = {
      {"seven to one new address: only the seventh",
       std::vector<ScriptedConnection>(7, {"8.8.4.4", 443}),
       "ALERT(h=7, s=14.4, b=7, p=443) ip=8.8.4.4"},
      {"alert by burst at score 5.0",
       {{"1.0.0.7", 443}},
       "ALERT(h=7, s=5.0, b=7, p=443) ip=1.0.0.7"},
      {"burst alert at 5.0, then a warning at 6.5",
       {{"1.0.0.7", 443}, {"2.0.0.1", 443}},
       "WARN(h=2, s=6.5, b=1, p=443) ip=2.0.0.1"},
      {"a warning at 6.5, then a burst alert at 5.0",
       {{"2.0.0.1", 443}, {"1.0.0.7", 443}},
       "WARN(h=2, s=6.5, b=1, p=443) ip=2.0.0.1"},
      {"equal scores: the later connection",
       {{"2.0.0.1", 443}, {"3.0.0.1", 443}},
       "WARN(h=2, s=6.5, b=1, p=443) ip=3.0.0.1"},
      {"an unreadable record skips only its connection",
       {{"4.0.0.1", 443}, {"2.0.0.1", 443}},
       "WARN(h=2, s=6.5, b=1, p=443) ip=2.0.0.1"},
  };
  for (const auto& c : cases) {
    // Every case rewrites the file from `db`, because the scan before it saved its own changes
    // there.
    orv::PatternBrain& b = brain(db);
    lister.table = c.table;
    EXPECT_EQ(scan_text(b), c.want) << c.name;
  }
}

TEST_F(ScanTest, SavesWhenTheSecondReadAfterTheListingIsEven) {
  static const struct {
    const char* name;
    double start, during;
    bool saved;
  } cases[] = {
      {"odd second, then even", T0 + 1.5, 0.7, true},
      {"even second, then odd", T0 + 0.5, 0.7, false},
      {"even throughout", T0, 0.5, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(db_path());
    orv::PatternBrain& b = brain();
    clock.set(c.start);
    lister.table = {{"8.8.8.8", 443}};
    lister.while_listing = [&] { clock.advance(c.during); };
    orv::scan_connections(lister, b, owners);
    EXPECT_EQ(saved(), c.saved) << c.name;
  }
}

TEST_F(ScanTest, ListerBreakingOffKeepsWhatWasSeen) {
  static const struct {
    const char* name;
    ScriptedLister::BreakOff how;
  } cases[] = {{"returns false", ScriptedLister::BreakOff::by_false},
               {"throws", ScriptedLister::BreakOff::by_throw}};
  for (const auto& c : cases) {
    std::filesystem::remove(db_path());
    orv::PatternBrain& b = brain();
    lister.table = std::vector<ScriptedConnection>(9, {"8.8.4.4", 443});
    // Two of the nine connections are never delivered; had they been counted, the finding would
    // say h=9. The seven seen before the break must still give their finding and be saved.
    lister.break_after = 7;
    lister.break_off = c.how;
    EXPECT_EQ(scan_text(b), "ALERT(h=7, s=14.4, b=7, p=443) ip=8.8.4.4") << c.name;
    EXPECT_TRUE(saved()) << c.name;
  }
}

// Needs no store or clock, as the text depends on the arguments alone. Hits and burst are equal in
// each case here; the h=2, b=1 results in WorstFinding tell the two apart.
TEST(FindingText, ScoreHasOneDecimalRoundedFromTheExactValue) {
  static const struct {
    orv::Verdict verdict;
    orv::Sighting s;
    int port;
    const char* want;
  } cases[] = {
      {orv::Verdict::alert, {4, 12.42, 4}, 443, "ALERT(h=4, s=12.4, b=4, p=443)"},
      {orv::Verdict::warn, {5, 8.16, 5}, 20000, "WARN(h=5, s=8.2, b=5, p=20000)"},
      // 0.25 and 0.75 are exact ties: to the even digit.
      {orv::Verdict::warn, {1, 6.25, 1}, 1, "WARN(h=1, s=6.2, b=1, p=1)"},
      {orv::Verdict::warn, {1, 6.75, 1}, 1, "WARN(h=1, s=6.8, b=1, p=1)"},
      // 6.35 is stored a little below 6.35, 6.45 a little above.
      {orv::Verdict::warn, {1, 6.35, 1}, 1, "WARN(h=1, s=6.3, b=1, p=1)"},
      {orv::Verdict::warn, {1, 6.45, 1}, 1, "WARN(h=1, s=6.5, b=1, p=1)"},
      {orv::Verdict::alert, {1, 1e20, 1}, 1, "ALERT(h=1, s=100000000000000000000.0, b=1, p=1)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(orv::finding_text(c.verdict, c.s, c.port), c.want) << c.want;
}

}  // namespace
