#include "core/event_log.h"

#include <gtest/gtest.h>

#include "core/data_dir.h"
#include "core/file_io.h"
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

TEST(Log, FailureIsSwallowed) {
  testing::TempDir tmp;
  LOG_PATH = join_path(tmp.file("missing-folder"), "log.txt");
  log("lost");  // must neither throw nor create anything
  EXPECT_FALSE(std::filesystem::exists(tmp.file("missing-folder")));
}

}  // namespace
}  // namespace orv
