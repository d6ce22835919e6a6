// Arbitrary connection tables and clock steps, decoded from the input, through
// the scan's logic with a real pattern store on a temporary file. Each input is
// a run of scans from an empty store; the clock jumps forward, back or anywhere.
//
// Checked after every scan: every record holds at least one sighting and a score
// that is finite and not below 0; a record seen again after the clock went back
// behind its last sighting lost nothing (no decay for a negative time step); a
// finding names a watched address. At the end the store saved and loaded again
// is the same store.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "core/data_dir.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_lister.h"
#include "tests/support/temp_dir.h"
#include "watch/address_rules.h"
#include "watch/json_writer.h"
#include "watch/scan.h"

namespace {

using orv::JsonValue;
using orv::PatternBrain;
using orv::testing::ScriptedConnection;
using orv::testing::ScriptedLister;

// Longest input run of scans: the store and its file stay small, so an input
// takes well under a millisecond.
constexpr int MAX_SCANS = 32;
constexpr int MAX_CONNECTIONS = 12;

// Addresses that take the interesting branches of the address rules; the
// fuzzer adds arbitrary texts of its own.
const char* const ADDRESSES[] = {
    "8.8.8.8",  "185.1.2.3", "45.0.0.1",    "::1", "2001:db8::1", "172.16.0.1",   "172.x.1.1",
    "10.0.0.1", "127.0.0.1", "192.168.1.1", "",    "1.1.1.1",     "fe80::1%eth0",
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

double real_field(const orv::JsonObject& rec, const char* key) {
  const JsonValue* v = rec.find(key);
  if (!v || !v->is_real()) fail(std::string("record without a real \"") + key + "\"");
  return v->as_real();
}

void step_clock(FuzzedDataProvider& in, orv::testing::FakeClock& clock) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: clock.advance_ms(in.ConsumeIntegralInRange<long long>(0, 3000)); break;
    case 1: clock.advance_ms(-in.ConsumeIntegralInRange<long long>(0, 86'400'000)); break;
    case 2: clock.advance(in.ConsumeIntegralInRange<long long>(0, 10'000'000)); break;
    default: clock.set(in.ConsumeFloatingPointInRange<double>(0.0, 4e9)); break;
  }
}

ScriptedConnection connection(FuzzedDataProvider& in) {
  ScriptedConnection c;
  if (in.ConsumeBool()) {
    c.address = ADDRESSES[in.ConsumeIntegralInRange<std::size_t>(0, std::size(ADDRESSES) - 1)];
  } else {
    // Any printable ASCII: listers give address texts from inet_ntop and the
    // like, never other bytes (and the store keeps texts as UTF-8).
    c.address = in.ConsumeRandomLengthString(48);
    for (char& ch : c.address) ch = static_cast<char>(' ' + static_cast<unsigned char>(ch) % 95);
  }
  c.port = in.ConsumeBool() ? in.PickValueInArray({443, 5000, 8000, 19999, 20000})
                            : in.ConsumeIntegral<uint16_t>();
  c.established = in.ConsumeIntegralInRange(0, 7) != 0;
  c.has_remote = in.ConsumeIntegralInRange(0, 7) != 0;
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orv::testing::TempDir dir;
  static orv::testing::FakeClock clock;
  static const std::string db_path = dir.file("OrvaluneWatcher_ai_db.json");
  orv::LOG_PATH = "/dev/null";

  FuzzedDataProvider in(data, size);
  std::error_code ec;
  std::filesystem::remove(db_path, ec);
  clock.set(1'765'000'000.0);
  PatternBrain brain(db_path);
  ScriptedLister lister;
  orv::ConnectionOwners owners;

  for (int scan = 0; scan < MAX_SCANS && in.remaining_bytes() > 0; ++scan) {
    step_clock(in, clock);
    lister.table.clear();
    const int n = in.ConsumeIntegralInRange(0, MAX_CONNECTIONS);
    for (int i = 0; i < n; ++i) lister.table.push_back(connection(in));
    lister.break_after = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(0, n)
                                          : static_cast<std::size_t>(-1);
    lister.break_off =
        in.ConsumeBool() ? ScriptedLister::BreakOff::by_throw : ScriptedLister::BreakOff::by_false;

    // Score and last sighting of every record before the scan.
    std::map<std::string, std::pair<double, double>> before;
    for (const auto& [ip, rec] : brain.db)
      before[ip] = {real_field(rec.as_object(), "score"), real_field(rec.as_object(), "last")};
    const double now = clock.wall_seconds();

    const std::optional<orv::Finding> f = orv::scan_connections(lister, brain, owners);

    if (f && (f->address.empty() || orv::is_private(f->address)))
      fail("a finding for an unwatched address: " + f->address);
    for (const auto& [ip, rec_value] : brain.db) {
      const orv::JsonObject& rec = rec_value.as_object();
      const double score = real_field(rec, "score");
      if (!std::isfinite(score) || score < 0.0) fail("score out of range for " + ip);
      const JsonValue* hits = rec.find("hits");
      if (!hits || !hits->is_int() || hits->as_int() < 1) fail("a record without sightings");
      auto was = before.find(ip);
      if (was != before.end() && now < was->second.second && score < was->second.first)
        fail("the clock went back and the score of " + ip + " drained");
    }
  }

  // The store as saved must be the store as loaded.
  brain._dirty = true;
  brain.save();
  if (brain._dirty) fail("saving to " + db_path + " failed");
  PatternBrain again(db_path);
  std::string saved, loaded;
  orv::write_json(brain.db, saved);
  orv::write_json(again.db, loaded);
  if (saved != loaded) fail("the saved store loads as another store:\n" + saved + "\n" + loaded);
  return 0;
}
