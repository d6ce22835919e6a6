// Loading and saving the pattern database file.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "core/event_log.h"
#include "tests/support/failing_file_system.h"
#include "tests/watch/python_oracle.h"
#include "tests/watch/store_fixture.h"
#include "watch/json_reader.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using testing::FailingFileSystem;
using testing::read_all;
using testing::StoreTest;
using testing::write_all;

TEST_F(StoreTest, LoadLogsTheRecordCount) {
  static const struct {
    const char* name;
    const char* content;  // nullptr: no file
    std::size_t count;
  } cases[] = {
      {"no file", nullptr, 0},
      {"a list", "[1, 2]", 0},
      {"a number", "5", 0},
      {"null", "null", 0},
      {"an empty object", "{}", 0},
      {"two records, CRLF line ends", "{\r\n\"a\": {},\r\n\"b\": 1\r\n}\r\n", 2},
  };
  for (const auto& c : cases) {
    fs::remove(db_path);
    fs::remove(LOG_PATH);
    auto b = c.content ? brain_on(std::string(c.content)) : brain_on();
    EXPECT_EQ(b->size(), c.count) << c.name;
    EXPECT_FALSE(b->_dirty) << c.name;
    EXPECT_EQ(log_messages(),
              std::vector<std::string>{"WATCHER AI DB loaded (" + std::to_string(c.count) + ")"})
        << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(db_path + ".bad"))) << c.name;
  }
}

// Every damaged or hostile file: the fail line, an empty store, the file kept
// aside whole.
TEST_F(StoreTest, DamagedFilesFailToLoad) {
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(ORV_FIXTURES)) {
    ++seen;
    const std::string name = entry.path().filename().string();
    const std::string bytes = read_all(entry.path().string());
    fs::remove(LOG_PATH);
    auto b = brain_on(bytes);
    EXPECT_EQ(b->size(), 0u) << name;
    EXPECT_FALSE(b->_dirty) << name;
    std::vector<std::string> lines = log_messages();
    ASSERT_EQ(lines.size(), 2u) << name;
    EXPECT_EQ(lines[0].rfind("WATCHER AI DB load fail: ", 0), 0u) << name << ": " << lines[0];
    EXPECT_GT(lines[0].size(), std::string("WATCHER AI DB load fail: ").size()) << name;
    EXPECT_EQ(lines[1], "WATCHER AI DB kept aside as " + db_path + ".bad") << name;
    EXPECT_EQ(read_all(db_path + ".bad"), bytes) << name;
    EXPECT_FALSE(fs::exists(db_path)) << name;
  }
  EXPECT_GE(seen, 10);
}

bool plant_file(const std::string& at, const std::string&) {
  write_all(at, "an older one");
  return true;
}

bool plant_symbolic_link(const std::string& at, const std::string& victim) {
  std::error_code ec;
  fs::create_symlink(victim, at, ec);
  return !ec;
}

bool plant_folder(const std::string& at, const std::string&) {
  fs::create_directory(at);
  write_all(join_path(at, "kept.txt"), "data");
  return true;
}

// A file that is there but does not load is renamed to the store's name and
// ".bad" before any save can replace it (replacing an older one there, and never
// writing through a link planted there), and the saves go on. While it cannot
// be renamed, no save replaces it; the first save after that keeps it aside.
TEST_F(StoreTest, AFileThatFailsToLoadIsKeptAsideBeforeAnySave) {
  using Step = FailingFileSystem::Step;
  const std::string bad = db_path + ".bad", victim = dir.file("victim.txt");
  static const struct {
    const char* name;
    std::string bytes;  // of the store's file; empty: a folder holding kept.txt instead
    Step fail;          // Read: for the load only; Rename: until the save has failed
    // Plants something at the .bad path; false when this system cannot make it.
    bool (*plant)(const std::string& at, const std::string& victim);
    bool blocked;  // it cannot be kept aside until what is planted there is gone
  } cases[] = {
      {"an invalid byte", "{\"a\": \"\xff\"}", Step::None, nullptr, false},
      {"a NUL", std::string("{\"a\": 1\0}", 9), Step::None, nullptr, false},
      {"nesting too deep", std::string(1001, '['), Step::None, nullptr, false},
      {"a failing read", "{\"a\": {}}", Step::Read, nullptr, false},
      {"a folder at its place", "", Step::None, nullptr, false},
      {"an older .bad", "{", Step::None, plant_file, false},
      {"a symbolic link at .bad", "{", Step::None, plant_symbolic_link, false},
      {"renames failing", "{", Step::Rename, nullptr, true},
      {"a folder holding a file at .bad", "{", Step::None, plant_folder, true},
  };
  for (const auto& c : cases) {
    for (const std::string& p : {db_path, bad, victim}) fs::remove_all(p);
    fs::remove(LOG_PATH);
    write_all(victim, "precious");
    if (c.bytes.empty())
      plant_folder(db_path, "");
    else
      write_all(db_path, c.bytes);
    if (c.plant && !c.plant(bad, victim)) {
      std::printf("skipped \"%s\": this system cannot make one\n", c.name);
      continue;
    }
    // What the unreadable file held, read at `at`.
    auto held = [&](const std::string& at) {
      return c.bytes.empty() ? read_all(join_path(at, "kept.txt")) : read_all(at);
    };
    const std::string original = c.bytes.empty() ? "data" : c.bytes;
    const std::string kept_line = "WATCHER AI DB kept aside as " + bad;
    FailingFileSystem files;
    files.fail_at = c.fail;
    auto b = brain_on(nullptr, files);
    if (c.fail == Step::Read) files.fail_at = Step::None;
    EXPECT_EQ(b->size(), 0u) << c.name;
    std::vector<std::string> lines = log_messages();
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines[0].rfind("WATCHER AI DB load fail: ", 0), 0u) << c.name << ": " << lines[0];
    b->update("8.8.8.8", 443);
    if (c.blocked) {
      EXPECT_EQ(lines.size(), 1u) << c.name;
      b->save();
      EXPECT_TRUE(b->_dirty) << c.name;
      EXPECT_EQ(held(db_path), original) << c.name;
      EXPECT_EQ(log_messages().back().rfind(
                    "WATCHER AI DB save fail: the unreadable file cannot be kept aside: ", 0),
                0u)
          << c.name << ": " << log_messages().back();
      files.fail_at = Step::None;
      fs::remove_all(bad);
    } else {
      EXPECT_EQ(lines, (std::vector<std::string>{lines[0], kept_line})) << c.name;
      EXPECT_EQ(held(bad), original) << c.name;
    }
    b->save();
    EXPECT_FALSE(b->_dirty) << c.name << ": " << log_messages().back();
    EXPECT_EQ(held(bad), original) << c.name;
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(bad))) << c.name;
    EXPECT_EQ(read_all(victim), "precious") << c.name;
    EXPECT_NE(read_all(db_path).find("8.8.8.8"), std::string::npos) << c.name;
    lines = log_messages();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kept_line), 1) << c.name;
  }
}

TEST_F(StoreTest, SavedFileIsWhatPythonWrites) {
  auto b = brain_on("{\"ünï \\\"code\\\"\\u0001\": {\"x\": NaN, \"hits\": 1.5e300}}");
  b->update("8.8.8.8", 443);
  clock.advance(0.25);
  b->update("185.1.2.3", 20000);
  b->update("8.8.8.8", 443);
  b->save();
  const std::string file = read_all(db_path);
  EXPECT_EQ(file,
            "{\"ünï \\\"code\\\"\\u0001\": {\"x\": NaN, \"hits\": 1.5e+300}, "
            "\"8.8.8.8\": {\"hits\": 2, \"score\": 1.585, \"first\": 1765000000.0, "
            "\"last\": 1765000000.25, \"burst\": [1765000000.0, 1765000000.25]}, "
            "\"185.1.2.3\": {\"hits\": 1, \"score\": 2.9, \"first\": 1765000000.25, "
            "\"last\": 1765000000.25, \"burst\": [1765000000.25]}}");
  EXPECT_FALSE(fs::exists(db_path + ".tmp"));
  if (testing::python3_available()) {
    EXPECT_EQ(testing::run_oracle("redump", "", {file}), std::vector<std::string>{file});
  }
}

TEST_F(StoreTest, SaveWithNothingChangedWritesNothing) {
  write_all(db_path, "{\"a\": {}}");
  fs::last_write_time(db_path, fs::file_time_type::clock::now() - std::chrono::hours(1));
  // As the file system keeps it: Windows keeps coarser times than it is given.
  const auto old_time = fs::last_write_time(db_path);
  auto b = brain_on();
  b->save();
  EXPECT_EQ(fs::last_write_time(db_path), old_time);
  EXPECT_FALSE(fs::exists(db_path + ".tmp"));
  b->update("8.8.8.8", 443);
  b->save();
  EXPECT_NE(fs::last_write_time(db_path), old_time);
}

// A folder holding a file where the temporary file goes (someone's data, left
// alone) makes every save fail, also for root, which file permissions would not
// stop, until it is gone.
TEST_F(StoreTest, FailedSaveKeepsTheOldFileAndTriesAgain) {
  auto b = brain_on(std::string("{\"old\": {}}"));
  fs::create_directory(db_path + ".tmp");
  write_all(join_path(db_path + ".tmp", "kept.txt"), "data");
  b->update("8.8.8.8", 443);
  b->save();
  EXPECT_TRUE(b->_dirty);
  EXPECT_EQ(read_all(db_path), "{\"old\": {}}");
  ASSERT_EQ(log_messages().size(), 2u);
  EXPECT_EQ(log_messages()[1].rfind("WATCHER AI DB save fail: ", 0), 0u) << log_messages()[1];
  b->save();  // no new sighting: still tries, still fails
  EXPECT_EQ(log_messages().size(), 3u);
  EXPECT_EQ(read_all(join_path(db_path + ".tmp", "kept.txt")), "data");
  fs::remove_all(db_path + ".tmp");
  b->save();
  EXPECT_FALSE(b->_dirty);
  EXPECT_EQ(log_messages().size(), 3u);
  EXPECT_NE(read_all(db_path).find("8.8.8.8"), std::string::npos);
}

// The data folder deleted while the program runs: the next save makes it again.
TEST_F(StoreTest, ASaveMakesTheDeletedDataFolderAgain) {
  DATA_DIR = dir.file("OrvaluneWatcher");
  fs::create_directory(DATA_DIR);
  const std::string in_folder = join_path(DATA_DIR, "OrvaluneWatcher_ai_db.json");
  PatternBrain b(in_folder);
  b.update("8.8.8.8", 443);
  fs::remove_all(DATA_DIR);
  b.save();
  DATA_DIR.clear();
  EXPECT_FALSE(b._dirty);
  EXPECT_NE(read_all(in_folder).find("8.8.8.8"), std::string::npos);
}

TEST_F(StoreTest, FailureAtEveryStepKeepsTheOldFile) {
  static const struct {
    const char* name;
    FailingFileSystem::Step step;
  } cases[] = {
      {"open", FailingFileSystem::Step::Open},
      {"write", FailingFileSystem::Step::Write},
      {"close", FailingFileSystem::Step::Close},
      {"rename", FailingFileSystem::Step::Rename},
  };
  for (const auto& c : cases) {
    FailingFileSystem files;
    auto b = brain_on(std::string("{\"old\": {}}"), files);
    b->update("8.8.8.8", 443);
    files.fail_at = c.step;
    b->save();
    EXPECT_TRUE(b->_dirty) << c.name;
    EXPECT_EQ(read_all(db_path), "{\"old\": {}}") << c.name;
    EXPECT_EQ(log_messages().back(), "WATCHER AI DB save fail: injected failure") << c.name;
    files.fail_at = FailingFileSystem::Step::None;
    b->save();
    EXPECT_FALSE(b->_dirty) << c.name;
    EXPECT_NE(read_all(db_path).find("8.8.8.8"), std::string::npos) << c.name;
  }
}

// A full disk fails the save and the log line that reports it alike: the store
// carries on as after any failed save, and once there is room again the next
// save and its log lines go through.
TEST_F(StoreTest, FullDiskFailsTheSaveAndItsLogLine) {
  FailingFileSystem files;
  auto b = brain_on(std::string("{\"old\": {}}"));
  b->update("8.8.8.8", 443);
  files.fail_at = FailingFileSystem::Step::FullDisk;
  b->save();
  b->save();
  EXPECT_TRUE(b->_dirty);
  EXPECT_EQ(read_all(db_path), "{\"old\": {}}");
  EXPECT_EQ(log_messages(), std::vector<std::string>{"WATCHER AI DB loaded (1)"});
  files.fail_at = FailingFileSystem::Step::None;
  b->save();
  EXPECT_FALSE(b->_dirty);
  EXPECT_NE(read_all(db_path).find("8.8.8.8"), std::string::npos);
  orv::log("room again");
  EXPECT_EQ(log_messages(), (std::vector<std::string>{"WATCHER AI DB loaded (1)", "room again"}));
}

#ifndef _WIN32
// A write cut short by the disk (here by a file size limit, which fails it as a
// full disk does) fails the save and leaves the temp file empty, so the failed
// save holds none of the disk's last space.
TEST_F(StoreTest, WriteCutShortGivesTheSpaceBack) {
  auto b = brain_on(std::string("{\"old\": {}}"));
  for (int i = 0; i < 200; ++i) b->update("9.0." + std::to_string(i) + ".1", 443);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;  // the store's file is several times larger
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  b->save();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(b->_dirty);
  EXPECT_EQ(read_all(db_path), "{\"old\": {}}");
  EXPECT_EQ(fs::file_size(db_path + ".tmp"), 0u);
  ASSERT_FALSE(log_messages().empty());
  EXPECT_EQ(log_messages().back().rfind("WATCHER AI DB save fail: write ", 0), 0u)
      << log_messages().back();
  b->save();
  EXPECT_FALSE(b->_dirty);
  EXPECT_NE(read_all(db_path).find("9.0.199.1"), std::string::npos);
}
#endif

bool plant_hard_link(const std::string& tmp, const std::string& victim) {
  std::error_code ec;
  fs::create_hard_link(victim, tmp, ec);
  return !ec;
}

// Whatever is planted where the temporary file goes is never written through:
// it is removed, and the save writes a file of its own and succeeds.
TEST_F(StoreTest, NothingPlantedAtTheTempPathIsWrittenThrough) {
  const std::string tmp = db_path + ".tmp", victim = dir.file("victim.txt");
  static const struct {
    const char* name;
    bool victim_exists;
    // Plants it; false when this system cannot make one.
    bool (*plant)(const std::string& tmp, const std::string& victim);
  } cases[] = {
      {"hard link to a file", true, plant_hard_link},
      {"symbolic link to a file", true, plant_symbolic_link},
      {"symbolic link to nowhere", false, plant_symbolic_link},
      {"empty folder", false,
       [](const std::string& tmp, const std::string&) { return fs::create_directory(tmp); }},
#ifndef _WIN32
      {"FIFO", false,
       [](const std::string& tmp, const std::string&) { return mkfifo(tmp.c_str(), 0644) == 0; }},
#endif
  };
  for (const auto& c : cases) {
    fs::remove_all(tmp);
    fs::remove(victim);
    if (c.victim_exists) write_all(victim, "precious");
    if (!c.plant(tmp, victim)) {
      std::printf("skipped \"%s\": this system cannot make one\n", c.name);
      continue;
    }
    auto b = brain_on(std::string("{\"old\": {}}"));
    b->update("8.8.8.8", 443);
    b->save();
    EXPECT_FALSE(b->_dirty) << c.name << ": " << log_messages().back();
    EXPECT_NE(read_all(db_path).find("8.8.8.8"), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp))) << c.name;
    if (c.victim_exists)
      EXPECT_EQ(read_all(victim), "precious") << c.name;
    else
      EXPECT_FALSE(fs::exists(fs::symlink_status(victim))) << c.name;
  }
}

// Several copies saving the same file at once: every read of it finds one whole
// document of one of them, never a torn mix.
TEST_F(StoreTest, ConcurrentSavesNeverTearTheFile) {
  constexpr int COPIES = 4;
  std::vector<std::unique_ptr<PatternBrain>> copies;
  std::vector<std::string> docs;
  for (int c = 0; c < COPIES; ++c) {
    copies.push_back(brain_on());
    for (int i = 0; i < 2000 + 500 * c; ++i)
      copies.back()->update(std::to_string(c) + "." + std::to_string(i), 443);
    docs.push_back(to_json(JsonValue(copies.back()->db)));
  }
  std::atomic<bool> done{false};
  std::vector<std::thread> savers;
  for (int c = 0; c < COPIES; ++c) {
    savers.emplace_back([&, c] {
      for (int round = 0; round < 40; ++round) {
        copies[c]->_dirty = true;
        copies[c]->save();
      }
    });
  }
  int reads = 0, torn = 0;
  std::thread reader([&] {
    while (!done) {
      std::string bytes = read_all(db_path);
      if (bytes.empty()) continue;  // before the first save
      ++reads;
      if (std::find(docs.begin(), docs.end(), bytes) == docs.end()) ++torn;
    }
  });
  for (auto& t : savers) t.join();
  done = true;
  reader.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0);
#ifdef _WIN32
  // Note: Windows refuses to rename over a file that any handle has open, and
  // another copy briefly holds the just-renamed file while it finds its lock
  // was on the old temp file; such a save fails whole and the next one retries.
  for (auto& b : copies) b->save();
#endif
  for (auto& b : copies) EXPECT_FALSE(b->_dirty);
  EXPECT_NE(std::find(docs.begin(), docs.end(), read_all(db_path)), docs.end());
}

}  // namespace
}  // namespace orv
