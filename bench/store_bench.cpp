// Saving and loading a full pattern store through the real file.
//
// The store holds `n` records as the scan leaves them: each address seen four
// times a second apart, so every record has a burst list of four times.

#include <benchmark/benchmark.h>

#include "core/data_dir.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "watch/pattern_brain.h"

namespace orv {
namespace {

std::string address(int i) {
  return std::to_string(11 + i % 200) + "." + std::to_string(i / 200 % 256) + "." +
         std::to_string(i % 7 * 31) + "." + std::to_string(i % 251);
}

void fill(PatternBrain& b, int n, testing::FakeClock& clock) {
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < n; ++i) b.update(address(i), i % 3 ? 443 : 50000 + i % 1000);
    clock.advance(1.0);
  }
}

class StoreFiles {
 public:
  StoreFiles() : clock(1'765'000'000.123) {
    LOG_PATH = dir.file("log.txt");
    path = dir.file("OrvaluneWatcher_ai_db.json");
  }
  testing::TempDir dir;
  testing::FakeClock clock;
  std::string path;
};

void BM_StoreSave(benchmark::State& state) {
  StoreFiles files;
  PatternBrain b(files.path);
  fill(b, static_cast<int>(state.range(0)), files.clock);
  for (auto _ : state) {
    b._dirty = true;
    b.save();
    if (b._dirty) state.SkipWithError("save failed");
  }
  state.counters["bytes"] = static_cast<double>(testing::read_all(files.path).size());
}
BENCHMARK(BM_StoreSave)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_StoreLoad(benchmark::State& state) {
  StoreFiles files;
  {
    PatternBrain b(files.path);
    fill(b, static_cast<int>(state.range(0)), files.clock);
    b.save();
  }
  PatternBrain b(files.path);
  for (auto _ : state) {
    b.load();
    if (b.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("load failed");
  }
  state.counters["bytes"] = static_cast<double>(testing::read_all(files.path).size());
}
BENCHMARK(BM_StoreLoad)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
