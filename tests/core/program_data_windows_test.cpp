// The data directory and the event log as the Windows program meets them: its
// process started with ProgramData naming a non-ASCII folder (tests/core/
// CMakeLists.txt sets it; under Wine the launcher passes it on).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/data_dir.h"
#include "core/event_log.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

const std::wstring PROGRAM_DATA_FOLDER = L"programdata-데이터";

bool ends_with(const std::wstring& s, const std::wstring& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ProgramDataWindows, DataDirectoryAndCrlfLogUnderProgramData) {
  const wchar_t* pd = _wgetenv(L"ProgramData");
  ASSERT_NE(pd, nullptr);
  ASSERT_TRUE(ends_with(pd, PROGRAM_DATA_FOLDER)) << "run through ctest, which sets ProgramData";
  const std::filesystem::path data_dir = std::filesystem::path(pd) / L"OrvaluneWatcher";
  std::error_code ec;
  std::filesystem::remove_all(data_dir, ec);  // left from an earlier run

  settle_data_paths();
  EXPECT_EQ(std::filesystem::u8path(DATA_DIR), data_dir);
  EXPECT_TRUE(std::filesystem::is_directory(data_dir));
  EXPECT_EQ(std::filesystem::u8path(LOG_PATH), data_dir / L"OrvaluneWatcher_log.txt");
  EXPECT_EQ(std::filesystem::u8path(AI_DB_PATH), data_dir / L"OrvaluneWatcher_ai_db.json");
  EXPECT_NE(DATA_DIR.find("\\OrvaluneWatcher"), std::string::npos) << "joined with backslashes";

  testing::FakeClock clock;
  clock.set_utc(2026, 12, 20, 9, 5, 7);
  log("ORVALUNE WATCHER started (observe-only)");
  log("경보 두 줄\n둘째");
  EXPECT_EQ(testing::read_all(LOG_PATH),
            "[2026-12-20 09:05:07] ORVALUNE WATCHER started (observe-only)\r\n"
            "[2026-12-20 09:05:07] 경보 두 줄\r\n둘째\r\n");
}

}  // namespace
}  // namespace orv
