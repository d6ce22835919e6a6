#include "core/data_dir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/file_system.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// The notice of resolve_data_paths(program_data) as another user sees it: in a
// child process that, run as root, becomes the user nobody (root may write
// anywhere). Nothing when the child cannot become them.
std::optional<std::string> resolve_as_another_user(const std::string& program_data) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    constexpr uid_t NOBODY = 65534;
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
      _exit(1);
    const std::string notice = resolve_data_paths(program_data).notice;
    _exit(write(out[1], notice.data(), notice.size()) == static_cast<ssize_t>(notice.size()) ? 0
                                                                                             : 1);
  }
  close(out[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return std::nullopt;
  return got;
}
#else
std::optional<std::string> resolve_as_another_user(const std::string&) { return std::nullopt; }
#endif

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

// A first run is told by the log being absent before the start opens it
// (which creates it): so the next start, in the same place, is not one.
TEST_F(DataDirTest, FirstRunIsALogThatWasNotThereYet) {
  testing::write_all(tmp_.file("in-the-way"), "a file where the folder would be");
  static const struct {
    const char* what;
    std::string program_data;
    std::string log_before;  // empty: no log before the first start
  } cases[] = {
      {"fresh data folder", tmp_.file("fresh"), ""},
      {"log left by an earlier run", tmp_.file("earlier"), "[2024-01-01 00:00:00] x\n"},
      {"an empty log", tmp_.file("empty"), "-"},
      {"in the working directory instead", tmp_.file("in-the-way"), ""},
  };
  for (const auto& c : cases) {
    if (!c.log_before.empty()) {
      fs::create_directories(fs::u8path(c.program_data) / "OrvaluneWatcher");
      testing::write_all(
          join_path(join_path(c.program_data, "OrvaluneWatcher"), "OrvaluneWatcher_log.txt"),
          c.log_before == "-" ? "" : c.log_before);
    }
    const DataPaths first = resolve_data_paths(c.program_data);
    EXPECT_EQ(first.first_run, c.log_before.empty()) << c.what;
    EXPECT_TRUE(fs::exists(fs::u8path(first.log_path))) << c.what;
    EXPECT_FALSE(resolve_data_paths(c.program_data).first_run) << c.what << ", second start";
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
  // A folder that is there but takes no log (here: a folder in the log's place).
  fs::create_directories(tmp_.path() / "taken" / "OrvaluneWatcher" / "OrvaluneWatcher_log.txt");
  static const struct {
    const char* what;
    std::string program_data;
  } cases[] = {
      {"file named like the folder", tmp_.str()},
      {"parent is a file", tmp_.file("plain-file")},
      {"the folder takes no log", tmp_.file("taken")},
  };
  for (const auto& c : cases) {
    DataPaths p = resolve_data_paths(c.program_data);
    EXPECT_EQ(p.data_dir, ".") << c.what;
    EXPECT_EQ(p.log_path, join_path(".", "OrvaluneWatcher_log.txt")) << c.what;
    EXPECT_EQ(p.ai_db_path, join_path(".", "OrvaluneWatcher_ai_db.json")) << c.what;
    EXPECT_EQ(p.notice, "") << c.what << ": the working directory takes the log";
  }
}

// Neither the data folder nor the working directory takes the log: nothing can
// be saved, and the notice names the folder the user would look in.
TEST_F(DataDirTest, NoPlaceToWriteIsNamed) {
  static const struct {
    const char* what;
    // Makes both places refuse the log; false where this system cannot.
    bool (*refuse)(const fs::path& program_data, const fs::path& cwd);
    bool as_another_user;
  } cases[] = {
      {"folders in the log's place",
       [](const fs::path& program_data, const fs::path& cwd) {
         fs::create_directories(program_data / "OrvaluneWatcher" / "OrvaluneWatcher_log.txt");
         fs::create_directories(cwd / "OrvaluneWatcher_log.txt");
         return true;
       },
       false},
#ifndef _WIN32
      // Another user's 0700 folders: this one's, made unwritable to their owner
      // (whom a root test then leaves for the user nobody).
      {"another user's folders",
       [](const fs::path& program_data, const fs::path& cwd) {
         fs::create_directories(program_data / "OrvaluneWatcher");
         fs::create_directories(cwd);
         return chmod((program_data / "OrvaluneWatcher").c_str(), 0500) == 0 &&
                chmod(cwd.c_str(), 0500) == 0;
       },
       true},
#endif
  };
  for (const auto& c : cases) {
    const fs::path program_data = tmp_.path() / c.what / "ProgramData";
    const fs::path cwd = tmp_.path() / c.what / "cwd";
    fs::create_directories(cwd);
    ASSERT_TRUE(c.refuse(program_data, cwd)) << c.what;
    const std::string wanted = (program_data / "OrvaluneWatcher").u8string();
    const std::string notice = "nothing is saved: " + wanted + " cannot be written";
    fs::current_path(cwd);
    const std::optional<std::string> got = c.as_another_user
                                               ? resolve_as_another_user(program_data.u8string())
                                               : resolve_data_paths(program_data.u8string()).notice;
    fs::current_path(tmp_.path());
    if (!got) {
      std::printf("skipped \"%s\": no other user to be\n", c.what);
      continue;
    }
    EXPECT_EQ(*got, notice) << c.what;
  }
}

}  // namespace
}  // namespace orv
