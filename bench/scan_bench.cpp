// The scan's own work (watched-connection filter, store updates, verdicts, the
// save on even seconds) for a large synthetic table; the listing is excluded.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/support/fake_clock.h"
#include "tests/support/scripted_lister.h"
#include "tests/support/temp_dir.h"
#include "watch/scan.h"

namespace {

// Public, non-suspicious addresses 20.0.x.y, each with `per_address` connections,
// interleaved as a real table would be.
std::vector<orv::testing::ScriptedConnection> table(int connections, int addresses) {
  std::vector<orv::testing::ScriptedConnection> out;
  out.reserve(static_cast<std::size_t>(connections));
  for (int i = 0; i < connections; ++i) {
    int a = i % addresses;
    out.push_back({"20.0." + std::to_string(a / 256) + "." + std::to_string(a % 256), 443});
  }
  return out;
}

// One scan per iteration, one second apart as in the program, so every other
// scan saves the store. The store is warm: one untimed scan before.
void BM_Scan(benchmark::State& state) {
  const int connections = static_cast<int>(state.range(0));
  orv::testing::TempDir dir;
  orv::testing::FakeClock clock(1'700'000'000.5);
  orv::testing::ScriptedLister lister;
  lister.table = table(connections, connections / 4);
  orv::PatternBrain brain(dir.file("db.json"));
  orv::scan_connections(lister, brain);
  for (auto _ : state) {
    clock.advance(1.0);
    benchmark::DoNotOptimize(orv::scan_connections(lister, brain));
  }
  state.counters["records"] = static_cast<double>(brain.size());
}
BENCHMARK(BM_Scan)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
