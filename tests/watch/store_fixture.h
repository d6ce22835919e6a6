#pragma once
// A pattern store on a file in a fresh folder, the log beside it, and the clock
// in the test's hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data_dir.h"
#include "core/file_system.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "watch/json_writer.h"
#include "watch/pattern_brain.h"

namespace orv::testing {

class StoreTest : public ::testing::Test {
 protected:
  static constexpr double T0 = 1'765'000'000.0;

  StoreTest() : clock(T0), db_path(dir.file("OrvaluneWatcher_ai_db.json")) {
    LOG_PATH = dir.file("OrvaluneWatcher_log.txt");
  }
  ~StoreTest() override { LOG_PATH.clear(); }

  // A store loaded from `content` (no file when nothing is given).
  std::unique_ptr<PatternBrain> brain_on(const std::string* content = nullptr,
                                         FileSystem& fs = current_file_system()) {
    if (content) write_all(db_path, *content);
    return std::make_unique<PatternBrain>(db_path, fs);
  }
  std::unique_ptr<PatternBrain> brain_on(const std::string& content,
                                         FileSystem& fs = current_file_system()) {
    return brain_on(&content, fs);
  }

  // The log's lines without their time stamps.
  std::vector<std::string> log_messages() const {
    std::vector<std::string> out;
    std::string all = read_all(LOG_PATH);
    std::size_t at = 0;
    const std::string eol = LINE_END;
    for (std::size_t nl; (nl = all.find(eol, at)) != std::string::npos; at = nl + eol.size()) {
      std::string line = all.substr(at, nl - at);
      out.push_back(line.size() > 22 ? line.substr(22) : line);
    }
    return out;
  }

  static std::string record_json(const PatternBrain& b, const std::string& ip) {
    const JsonValue* v = b.db.find(ip);
    return v ? to_json(*v) : "<none>";
  }

  TempDir dir;
  FakeClock clock;
  std::string db_path;
};

}  // namespace orv::testing
