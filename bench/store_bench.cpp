// Saving and loading a full pattern store through the real file.
//
// The store holds `n` records as the scan leaves them: each address seen four
// times a second apart, so every record has a burst list of four times.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/data_dir.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_dir.h"
#include "watch/json_writer.h"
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

// A store grown far beyond MAX_TRACK: a file of `range(0)` MB of records as the
// program writes them (times to the microsecond, bursts of one to six
// sightings), loaded and pruned by its first save. Reported: the process's
// resident memory before the load, its peak while loading and pruning (VmHWM,
// reset before the load) against the file's size, and what stays once pruned.
// Run it alone (--benchmark_filter=StoreMemory): the other benchmarks' memory
// would count too. Linux only: it reads /proc/self.
void BM_StoreMemory(benchmark::State& state) {
#ifdef __linux__
  StoreFiles files;
  const double file_bytes = static_cast<double>(state.range(0)) * 1e6;
  std::size_t records = 0;
  double written = 0;
  {
    std::ofstream out(files.path, std::ios::binary);
    std::string chunk = "{";
    for (; written + chunk.size() < file_bytes; ++records) {
      const std::size_t i = records;
      // Last seen at scattered times over a day, so the records that stay lie all
      // over the loaded store, as they would after a long run.
      const double last =
          1'765'000'000.0 + static_cast<double>(i * 2654435761u % 86'400'000'000) / 1e6;
      JsonArray burst;
      for (std::size_t k = i % 6; k > 0; --k)
        burst.push_back(JsonValue(last - static_cast<double>(k)));
      burst.push_back(JsonValue(last));
      JsonObject rec;
      rec.set("hits", JsonValue(static_cast<int64_t>(1 + i % 40)));
      rec.set("score", JsonValue(0.8 + static_cast<double>(i % 997) * 0.0731));
      rec.set("first", JsonValue(last - static_cast<double>(i % 5000) * 3.21));
      rec.set("last", JsonValue(last));
      rec.set("burst", JsonValue(std::move(burst)));
      if (i != 0) chunk += ", ";
      chunk += "\"" + std::to_string(11 + i / 65536 % 200) + "." + std::to_string(i / 256 % 256) +
               "." + std::to_string(i % 256) + "." + std::to_string(i % 7 * 31) + "\": ";
      write_json(JsonValue(std::move(rec)), chunk);
      if (chunk.size() > (1 << 20)) {
        out << chunk;
        written += static_cast<double>(chunk.size());
        chunk.clear();
      }
    }
    chunk += "}";
    out << chunk;
    written += static_cast<double>(chunk.size());
  }
  auto status_mb = [](const char* field) {
    std::ifstream in("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key, 0) == 0)
        return std::stod(line.substr(key.size())) * 1024 / 1e6;  // from kB
    return -1.0;
  };
  for (auto _ : state) {
    // Writing 5 resets the process's peak (VmHWM) to what it holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    state.counters["rss_before_MB"] = status_mb("VmRSS");
    PatternBrain b(files.path);
    if (b.size() != records) state.SkipWithError("load failed");
    state.counters["loaded_peak_MB"] = status_mb("VmHWM");
    b._dirty = true;
    b.save();
    if (b._dirty || b.size() != PatternBrain::MAX_TRACK) state.SkipWithError("save failed");
    state.counters["peak_MB"] = status_mb("VmHWM");
    state.counters["pruned_rss_MB"] = status_mb("VmRSS");
  }
  state.counters["file_MB"] = written / 1e6;
  state.counters["records"] = static_cast<double>(records);
  state.counters["peak_per_file"] = state.counters["peak_MB"] / (written / 1e6);
#else
  for (auto _ : state) state.SkipWithError("reads /proc/self: Linux only");
#endif
}
BENCHMARK(BM_StoreMemory)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace orv
