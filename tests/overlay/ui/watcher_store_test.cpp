// The watcher loads the pattern store when it is made, before its start line.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/data_dir.h"
#include "overlay/ui/watcher.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace orv::testing {
namespace {

// Makes its own Watcher, because the store file has to exist before the constructor runs.
TEST(WatcherStore, LoadLineComesBeforeTheStartLine) {
  FakeClock clock;
  std::filesystem::remove(LOG_PATH);
  // An entry with no fields counts too, hence two.
  write_all(AI_DB_PATH, "{\"8.8.8.8\": {\"hits\": 1}, \"1.1.1.1\": {}}");
  {
    Watcher w;
    EXPECT_EQ(w.brain.size(), 2u);
    EXPECT_EQ(w.brain.path, AI_DB_PATH);
  }
  std::filesystem::remove(AI_DB_PATH);
  const std::string log = read_text(LOG_PATH);
  const std::size_t loaded = log.find("] WATCHER AI DB loaded (2)\n");
  const std::size_t started = log.find("] ORVALUNE WATCHER started (observe-only)\n");
  // Both finds are asserted first: npos is the largest size_t, so a missing start line would
  // otherwise pass the comparison.
  ASSERT_NE(loaded, std::string::npos) << log;
  ASSERT_NE(started, std::string::npos) << log;
  EXPECT_LT(loaded, started);
}

}  // namespace
}  // namespace orv::testing
