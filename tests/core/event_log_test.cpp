#include "core/event_log.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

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

}  // namespace
}  // namespace orv
