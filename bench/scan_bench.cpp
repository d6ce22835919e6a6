// The scan's own work (watched-connection filter, store updates, verdicts, the
// save on even seconds) for a large synthetic table; the listing is excluded.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/clock.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_lister.h"
#include "tests/support/temp_dir.h"
#include "watch/json_writer.h"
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
  orv::ConnectionOwners owners;
  orv::scan_connections(lister, brain, owners);
  for (auto _ : state) {
    clock.advance(1.0);
    benchmark::DoNotOptimize(orv::scan_connections(lister, brain, owners));
  }
  state.counters["records"] = static_cast<double>(brain.size());
}
BENCHMARK(BM_Scan)->Arg(20000)->Unit(benchmark::kMillisecond);

// A wall clock that moves on by `step` seconds at every reading, as the real one
// does while a scan goes through its table: the sightings of one scan are apart,
// so the times of the scan ten seconds before leave the burst one by one.
class SteppingClock final : public orv::Clock {
 public:
  SteppingClock(double seconds, double step) : seconds_(seconds), step_(step) {
    orv::set_clock(this);
  }
  ~SteppingClock() override { orv::set_clock(nullptr); }
  SteppingClock(const SteppingClock&) = delete;
  SteppingClock& operator=(const SteppingClock&) = delete;

  double wall_seconds() const override {
    const double now = seconds_;
    seconds_ += step_;
    return now;
  }
  std::tm local_time(double) const override { return std::tm{}; }
  void set(double seconds) { seconds_ = seconds; }

 private:
  mutable double seconds_;
  double step_;
};

// Every connection of the table goes to one address (a download manager, a
// crawler, a flood): one record takes every sighting, and its burst holds the
// last ten seconds' sightings, ten times the table. The store starts as ten such
// scans leave it, so every timed scan is one of the steady state.
void BM_ScanOneAddress(benchmark::State& state) {
  const int connections = static_cast<int>(state.range(0));
  const std::string ip = "20.0.0.1";
  // Sightings a microsecond apart: a scan of 100,000 takes a tenth of its second.
  constexpr double STEP = 1e-6;
  constexpr double T0 = 1'700'000'000.5;
  orv::testing::TempDir dir;
  {
    orv::JsonArray burst;
    for (int scan = -10; scan < 0; ++scan)
      for (int i = 0; i < connections; ++i) burst.push_back(orv::JsonValue(T0 + scan + i * STEP));
    orv::JsonObject rec;
    rec.set("hits", orv::JsonValue(int64_t{10} * connections));
    rec.set("score", orv::JsonValue(30.0 * connections));
    rec.set("first", orv::JsonValue(T0 - 10));
    rec.set("last", orv::JsonValue(T0 - 1 + (connections - 1) * STEP));
    rec.set("burst", orv::JsonValue(std::move(burst)));
    orv::JsonObject db;
    db.set(ip, orv::JsonValue(std::move(rec)));
    std::string bytes;
    orv::write_json(db, bytes);
    orv::testing::write_all(dir.file("db.json"), bytes);
  }
  SteppingClock clock(T0, STEP);
  orv::testing::ScriptedLister lister;
  lister.table.assign(static_cast<std::size_t>(connections), {ip, 443});
  orv::PatternBrain brain(dir.file("db.json"));
  orv::ConnectionOwners owners;
  double start = T0;
  for (auto _ : state) {
    clock.set(start);
    benchmark::DoNotOptimize(orv::scan_connections(lister, brain, owners));
    start += 1.0;
  }
  const orv::JsonValue* burst = brain.db.find(ip)->as_object().find("burst");
  state.counters["burst"] = static_cast<double>(burst->as_array().size());
}
BENCHMARK(BM_ScanOneAddress)
    ->Name("BM_Scan/one_address")
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
