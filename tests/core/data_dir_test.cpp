#include "core/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_system.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Runs the body with the working directory moved into a fresh folder.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::current_path(tmp_.path());
  }
  void TearDown() override { fs::current_path(old_cwd_); }
  testing::TempDir tmp_;
  fs::path old_cwd_;
};

TEST_F(DataDirTest, UnderProgramDataWithMissingParents) {
  std::string base = join_path(tmp_.str(), join_path("a", "b"));
  DataPaths p = resolve_data_paths(base);
  EXPECT_EQ(p.data_dir, join_path(base, "OrvaluneWatcher"));
  EXPECT_TRUE(fs::is_directory(p.data_dir));
  EXPECT_EQ(p.log_path, join_path(p.data_dir, "OrvaluneWatcher_log.txt"));
  EXPECT_EQ(p.ai_db_path, join_path(p.data_dir, "OrvaluneWatcher_ai_db.json"));
}

// Unset or empty, the folder is made inside the working directory, never at the
// root of the file system.
TEST_F(DataDirTest, UnsetOrEmptyMeansTheFolderInsideTheWorkingDirectory) {
  static const struct {
    const char* name;
    std::optional<std::string> program_data;
    std::string data_dir;
  } cases[] = {
      {"unset", std::nullopt, join_path(".", "OrvaluneWatcher")},
      {"empty", "", "OrvaluneWatcher"},
  };
  for (const auto& c : cases) {
    fs::remove_all(tmp_.path() / "OrvaluneWatcher");
    DataPaths p = resolve_data_paths(c.program_data);
    EXPECT_EQ(p.data_dir, c.data_dir) << c.name;
    EXPECT_EQ(p.log_path, join_path(c.data_dir, "OrvaluneWatcher_log.txt")) << c.name;
    EXPECT_TRUE(fs::is_directory(tmp_.path() / "OrvaluneWatcher")) << c.name;
  }
}

TEST(JoinPath, EmptyParentAndSeparators) {
#ifdef _WIN32
  const std::string sep = "\\";
#else
  const std::string sep = "/";
#endif
  static const struct {
    std::string dir, name, joined;
  } cases[] = {
      {"", "OrvaluneWatcher", "OrvaluneWatcher"},
      {".", "OrvaluneWatcher", "." + sep + "OrvaluneWatcher"},
      {"data", "log.txt", "data" + sep + "log.txt"},
      {"data" + sep, "log.txt", "data" + sep + "log.txt"},
      {sep, "x", sep + "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(join_path(c.dir, c.name), c.joined) << c.dir;
}

TEST_F(DataDirTest, ExistingFolderIsFine) {
  fs::create_directories(tmp_.path() / "OrvaluneWatcher");
  EXPECT_EQ(resolve_data_paths(tmp_.str()).data_dir, join_path(tmp_.str(), "OrvaluneWatcher"));
}

TEST_F(DataDirTest, FailureFallsBackToTheWorkingDirectoryItself) {
  testing::write_all(tmp_.file("OrvaluneWatcher"), "a file in the way");
  testing::write_all(tmp_.file("plain-file"), "x");
  static const struct {
    const char* what;
    std::string program_data;
  } cases[] = {
      {"file named like the folder", tmp_.str()},
      {"parent is a file", tmp_.file("plain-file")},
  };
  for (const auto& c : cases) {
    DataPaths p = resolve_data_paths(c.program_data);
    EXPECT_EQ(p.data_dir, ".") << c.what;
    EXPECT_EQ(p.log_path, join_path(".", "OrvaluneWatcher_log.txt")) << c.what;
    EXPECT_EQ(p.ai_db_path, join_path(".", "OrvaluneWatcher_ai_db.json")) << c.what;
  }
}

}  // namespace
}  // namespace orv
