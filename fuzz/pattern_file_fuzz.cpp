// Arbitrary bytes as the pattern database file. Whatever loads is written, read
// back and written again, and the two texts must be equal: the reader and the
// writer agree on every document the reader accepts. Then a few of the loaded
// records are updated (lenient reading of arbitrary fields) and the store must
// round-trip again. Anything else (a crash, a sanitizer report) is a finding.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/data_dir.h"
#include "fuzz/memory_file_system.h"
#include "tests/support/fake_clock.h"
#include "watch/json_writer.h"
#include "watch/pattern_brain.h"

namespace {

using orv::PatternBrain;
using orv::fuzzing::MemoryFileSystem;

const char* const DB = "db.json";

// Records updated per input: enough to reach every lenient-reading path, few
// enough to keep an input fast.
constexpr std::size_t UPDATES = 8;

[[noreturn]] void differ(const char* what, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
  std::abort();
}

// Saves `brain` whether or not it changed and returns the file written.
std::string save_whole(PatternBrain& brain, MemoryFileSystem& fs) {
  brain._dirty = true;
  brain.save();
  if (brain._dirty) differ("a save in memory failed", "", "");
  return fs.files[DB];
}

// The file `text` loaded and saved again must be `text` byte for byte.
void expect_round_trip(const std::string& text, const char* what) {
  MemoryFileSystem fs;
  fs.files[DB] = text;
  PatternBrain again(DB, fs);
  const std::string second = save_whole(again, fs);
  if (second != text) differ(what, text, second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orv::testing::FakeClock clock;
  clock.set(1'765'000'000.0);   // the same times for every run of an input
  orv::LOG_PATH = "/dev/null";  // the load and save lines are formatted and dropped

  MemoryFileSystem fs;
  fs.files[DB].assign(reinterpret_cast<const char*>(data), size);
  PatternBrain brain(DB, fs);
  const std::string first = save_whole(brain, fs);
  expect_round_trip(first, "written, read back and written again, the texts differ");

  std::size_t n = 0;
  for (std::size_t i = 0; i < brain.db.size() && n < UPDATES; ++i, ++n) {
    const std::string ip = brain.db.at(i).first;
    brain.update(ip, 443 + static_cast<int>(i) * 10000);
    clock.advance(0.5);
  }
  if (n > 0) expect_round_trip(save_whole(brain, fs), "updated records do not round-trip");
  return 0;
}
