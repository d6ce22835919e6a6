// The pattern store's save on Windows, where the C library's rename refuses to
// replace an existing file: the database in a non-ASCII folder is replaced.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "core/data_dir.h"
#include "core/file_system.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "watch/pattern_brain.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using testing::read_all;
using testing::write_all;

TEST(PatternStoreWindows, SaveReplacesAnExistingDatabaseFile) {
  testing::TempDir tmp;
  testing::FakeClock clock(1'765'000'000.0);
  const std::string dir = join_path(tmp.str(), "데이터 ü");
  ASSERT_TRUE(real_file_system().make_directories(dir));
  LOG_PATH = join_path(dir, "OrvaluneWatcher_log.txt");
  const std::string db = join_path(dir, "OrvaluneWatcher_ai_db.json");

  // What makes the platform's own step necessary: a plain rename fails here.
  write_all(db + ".probe", "x");
  write_all(db, "{\"old\": {\"hits\": 1}}");
  ASSERT_NE(_wrename(fs::u8path(db + ".probe").c_str(), fs::u8path(db).c_str()), 0);
  fs::remove(fs::u8path(db + ".probe"));

  {
    PatternBrain brain(db);
    ASSERT_EQ(brain.size(), 1u);
    ASSERT_TRUE(brain.update("8.8.8.8", 443));
    brain.save();
    EXPECT_FALSE(brain._dirty) << read_all(LOG_PATH);
  }
  const std::string saved = read_all(db);
  EXPECT_EQ(saved.rfind("{\"old\": {\"hits\": 1}, \"8.8.8.8\": {", 0), 0u) << saved;
  EXPECT_FALSE(fs::exists(fs::u8path(db + ".tmp")));
  EXPECT_EQ(PatternBrain(db).size(), 2u);
  LOG_PATH.clear();
}

}  // namespace
}  // namespace orv
