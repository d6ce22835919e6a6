#include "core/event_log.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "core/data_dir.h"
#include "core/file_system.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

TEST(LogLine, Form) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  static const struct {
    const char* msg;
    const char* eol;
    const char* line;
  } cases[] = {
      {"ORVALUNE WATCHER started (observe-only)", "\n",
       "[2026-01-05 07:03:09] ORVALUNE WATCHER started (observe-only)\n"},
      {"경보 · ☀️ ip=::1", "\n", "[2026-01-05 07:03:09] 경보 · ☀️ ip=::1\n"},
      {"two\nlines", "\n", "[2026-01-05 07:03:09] two\nlines\n"},
      {"two\nlines", "\r\n", "[2026-01-05 07:03:09] two\r\nlines\r\n"},
      {"", "\r\n", "[2026-01-05 07:03:09] \r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_log_line(t, c.msg, c.eol), c.line) << c.msg;
}

TEST(Log, AppendsInCallOrderWithTheLocalTime) {
  testing::TempDir tmp;
  DataPaths p = resolve_data_paths(tmp.str());
  LOG_PATH = p.log_path;
  testing::FakeClock clock;
  clock.set_utc(2026, 12, 20, 23, 59, 58);
  log("first 한국어");
  clock.advance(0.5);
  log("second");
  std::string eol = LINE_END;
  EXPECT_EQ(testing::read_all(p.log_path),
            "[2026-12-20 23:59:58] first 한국어" + eol + "[2026-12-20 23:59:58] second" + eol);
}

// The line is lost, at once, and the caller carries on; nothing is created.
TEST(Log, FailureIsSwallowed) {
  static const struct {
    const char* name;
    // The log path to use in the fresh folder `tmp`, with whatever is in its way.
    std::string (*make)(const testing::TempDir& tmp);
  } cases[] = {
      {"missing folder",
       [](const testing::TempDir& tmp) { return join_path(tmp.file("missing"), "log.txt"); }},
      {"a folder at the path",
       [](const testing::TempDir& tmp) {
         std::filesystem::create_directory(tmp.file("log.txt"));
         return tmp.file("log.txt");
       }},
#ifndef _WIN32
      // Opening it for writing would wait for a reader for ever.
      {"a FIFO without a reader",
       [](const testing::TempDir& tmp) {
         mkfifo(tmp.file("log.txt").c_str(), 0644);
         return tmp.file("log.txt");
       }},
#endif
  };
  for (const auto& c : cases) {
    testing::TempDir tmp;
    LOG_PATH = c.make(tmp);
    const auto before = std::filesystem::symlink_status(LOG_PATH).type();
    log("lost");  // must neither throw, nor wait, nor create anything
    EXPECT_EQ(std::filesystem::symlink_status(LOG_PATH).type(), before) << c.name;
    EXPECT_FALSE(std::filesystem::exists(tmp.file("missing"))) << c.name;
  }
  LOG_PATH.clear();
}

#ifndef _WIN32
// A FIFO at the log path with a reader on the other end: the line is not fed to
// the reader; the log is written only into a regular file.
TEST(Log, NothingIsWrittenIntoAFifo) {
  testing::TempDir tmp;
  LOG_PATH = tmp.file("log.txt");
  ASSERT_EQ(mkfifo(LOG_PATH.c_str(), 0644), 0);
  const int reader = open(LOG_PATH.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  log("lost");
  char byte;
  EXPECT_NE(read(reader, &byte, 1), 1) << "the line went into the FIFO";
  close(reader);
  LOG_PATH.clear();
}
#endif

// The data folder of a run, as the log finds it between two lines: another
// user's file beside it, and an older log from the last rollover.
struct LogScene {
  testing::TempDir tmp;
  std::string dir, log, older, other, nowhere;

  LogScene() {
    const DataPaths p = resolve_data_paths(tmp.file("ProgramData"));
    DATA_DIR = dir = p.data_dir;
    LOG_PATH = log = p.log_path;
    older = log + LOG_OLDER_SUFFIX;
    other = tmp.file("other.txt");
    nowhere = tmp.file("nowhere");
    testing::write_all(older, "older\n");
    testing::write_all(other, "another user's file\n");
  }
  ~LogScene() {
    DATA_DIR.clear();
    LOG_PATH.clear();
  }
  // The log filled to `size` bytes, its first line telling it apart.
  std::string fill_log(std::uintmax_t size) const {
    std::string old = "[2026-01-01 00:00:00] the log so far\n";
    old.resize(static_cast<std::size_t>(size), 'x');
    testing::write_all(log, old);
    return old;
  }
  // A link planted at the log's name; false where this system cannot make one.
  bool plant(bool symbolic, const std::string& target) const {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::u8path(log), ec);
    if (symbolic)
      std::filesystem::create_symlink(std::filesystem::u8path(target), std::filesystem::u8path(log),
                                      ec);
    else
      std::filesystem::create_hard_link(std::filesystem::u8path(target),
                                        std::filesystem::u8path(log), ec);
    return !ec;
  }
};

// What a run can meet at the log's name between two lines. The line lands in a
// regular file of the log's own, the log stays within its bound, and nothing
// else is ever written: above all not the file a planted link leads to (the
// program may run as root or an administrator, in a folder others can write).
TEST(Log, EachLineLandsInABoundedLogOfItsOwn) {
  testing::FakeClock clock;
  const std::string line = format_log_line(local_now(), "line", LINE_END);
  enum class Befall {
    log_filled,  // to `past_bound` bytes past the bound with the line
    folder_deleted,
    symbolic_link_to_other,
    symbolic_link_to_nowhere,
    hard_link_to_other,
  };
  enum class Log { old_then_line, line_only, untouched };
  enum class Older { as_it_was, the_old_log, gone };
  static const struct {
    const char* what;
    Befall befall;
    int past_bound;
    Log log;
    Older older;
  } cases[] = {
      {"a line that just fits the bound", Befall::log_filled, 0, Log::old_then_line,
       Older::as_it_was},
      {"a line one byte past the bound", Befall::log_filled, 1, Log::line_only, Older::the_old_log},
      {"the data folder deleted", Befall::folder_deleted, 0, Log::line_only, Older::gone},
      {"a symbolic link to another user's file", Befall::symbolic_link_to_other, 0, Log::untouched,
       Older::as_it_was},
      {"a symbolic link to nowhere", Befall::symbolic_link_to_nowhere, 0, Log::untouched,
       Older::as_it_was},
      {"a hard link to another user's file", Befall::hard_link_to_other, 0, Log::untouched,
       Older::as_it_was},
  };
  for (const auto& c : cases) {
    LogScene s;
    std::string old;  // what the log holds before the line
    bool planted = true;
    switch (c.befall) {
      case Befall::log_filled: old = s.fill_log(LOG_ROLL_BYTES - line.size() + c.past_bound); break;
      case Befall::folder_deleted:
        std::filesystem::remove_all(std::filesystem::u8path(s.dir));
        break;
      case Befall::symbolic_link_to_other: planted = s.plant(true, s.other); break;
      case Befall::symbolic_link_to_nowhere: planted = s.plant(true, s.nowhere); break;
      case Befall::hard_link_to_other: planted = s.plant(false, s.other); break;
    }
    if (!planted) {
      std::printf("skipped \"%s\": this system cannot make one\n", c.what);
      continue;
    }
    const auto kind = std::filesystem::symlink_status(std::filesystem::u8path(s.log)).type();
    log("line");
    switch (c.log) {
      case Log::old_then_line: EXPECT_TRUE(testing::read_all(s.log) == old + line) << c.what; break;
      case Log::line_only: EXPECT_EQ(testing::read_all(s.log), line) << c.what; break;
      case Log::untouched:
        EXPECT_EQ(std::filesystem::symlink_status(std::filesystem::u8path(s.log)).type(), kind)
            << c.what;
        break;
    }
    switch (c.older) {
      case Older::as_it_was: EXPECT_EQ(testing::read_all(s.older), "older\n") << c.what; break;
      case Older::the_old_log: EXPECT_TRUE(testing::read_all(s.older) == old) << c.what; break;
      case Older::gone:
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(s.older))) << c.what;
        break;
    }
    EXPECT_EQ(testing::read_all(s.other), "another user's file\n") << c.what;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(s.nowhere))) << c.what;
  }
}

// Up to `count` bytes of `path` from `offset` on.
std::string read_part(const std::string& path, std::uintmax_t offset,
                      std::uintmax_t count = LOG_ROLL_BYTES) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  std::string bytes(static_cast<std::size_t>(count), '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Copies of the program that all find the log full at the same moment (each
// thread opens the file for itself, as another process would): one rolls it
// over and the others write on into the new log, or, where they had the full
// one open already, at its end. No line is lost or torn, and the older file is
// the log that was full, never the new one renamed over it by a second copy.
TEST(Log, CopiesRollingOverAtOnceLoseNoLine) {
  testing::FakeClock clock;
  constexpr int COPIES = 8;
  constexpr int ROUNDS = 200;
  const std::string first = "[2026-01-01 00:00:00] the full log\n";
  for (int round = 0; round < ROUNDS; ++round) {
    testing::TempDir tmp;
    LOG_PATH = tmp.file("log.txt");
    testing::write_all(LOG_PATH, first);
    std::filesystem::resize_file(std::filesystem::u8path(LOG_PATH), LOG_ROLL_BYTES - 1);
    auto message = [round](int copy) {
      return "copy " + std::to_string(copy) + " round " + std::to_string(round);
    };
    std::atomic<bool> go{false};
    std::vector<std::thread> copies;
    for (int c = 0; c < COPIES; ++c)
      copies.emplace_back([&, c] {
        while (!go) std::this_thread::yield();
        log(message(c));
      });
    go = true;
    for (auto& t : copies) t.join();

    const std::string older = LOG_PATH + LOG_OLDER_SUFFIX;
    ASSERT_EQ(read_part(older, 0, first.size()), first) << "round " << round;
    ASSERT_GE(std::filesystem::file_size(std::filesystem::u8path(older)), LOG_ROLL_BYTES - 1)
        << "round " << round;
    std::map<std::string, int> expected, seen;
    for (int c = 0; c < COPIES; ++c) expected[format_log_line(local_now(), message(c), LINE_END)]++;
    const std::string eol = LINE_END;
    for (const std::string& text :
         {read_part(older, LOG_ROLL_BYTES - 1), testing::read_all(LOG_PATH)}) {
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(eol, at);
        ASSERT_NE(end, std::string::npos) << "a torn line in round " << round;
        seen[text.substr(at, end + eol.size() - at)]++;
        at = end + eol.size();
      }
    }
    ASSERT_EQ(seen, expected) << "round " << round;
  }
  LOG_PATH.clear();
}

}  // namespace
}  // namespace orv
