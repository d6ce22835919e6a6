// The real lister on this machine's live connection table.
#include <benchmark/benchmark.h>

#include "watch/connection_lister.h"

namespace {

void BM_ListEstablished(benchmark::State& state) {
  std::unique_ptr<orv::ConnectionLister> lister = orv::make_connection_lister();
  if (!lister) {
    state.SkipWithError("no connection lister on this platform");
    return;
  }
  int64_t established = 0;
  for (auto _ : state) {
    established = 0;
    bool ok = lister->list([&](const orv::ConnectionEntry& e) { established += e.established; });
    if (!ok) {
      state.SkipWithError("the listing failed");
      return;
    }
    benchmark::DoNotOptimize(established);
  }
  state.counters["established"] = static_cast<double>(established);
}
BENCHMARK(BM_ListEstablished)->Unit(benchmark::kMicrosecond);

}  // namespace
