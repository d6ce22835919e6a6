#include "watch/pattern_brain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/data_dir.h"
#include "core/event_log.h"
#include "watch/address_rules.h"
#include "watch/atomic_file.h"
#include "watch/blank_text.h"
#include "watch/exact_order.h"
#include "watch/json_number.h"
#include "watch/json_reader.h"
#include "watch/json_writer.h"
#include "watch/memory_release.h"

namespace orv {
namespace {

// max(0, x) as python's max(0, x) computes it: NaN gives the 0.
double floor_zero(double x) { return x > 0.0 ? x : 0.0; }

// An integer too large for a double (beyond 1e308) is not a usable time or score.
bool big_to_real(const BigInt& b, double* out) {
  return decimal_to_real(b.digits, out) && std::isfinite(*out);
}

// A number of either kind, or a boolean as 1 or 0. This is what a burst time may be.
bool number_as_real(const JsonValue& v, double* out) {
  switch (v.kind()) {
    case JsonValue::Kind::Real: *out = v.as_real(); return true;
    case JsonValue::Kind::Int: *out = static_cast<double>(v.as_int()); return true;
    case JsonValue::Kind::BigInt: return big_to_real(v.as_big_int(), out);
    case JsonValue::Kind::Bool: *out = v.as_bool() ? 1.0 : 0.0; return true;
    default: return false;
  }
}

// "score" and "last": a number, a boolean, or a text holding a decimal real.
bool lenient_real(const JsonValue& v, double* out) {
  if (v.is_string()) return decimal_to_real(strip_blanks(v.as_string()), out);
  return number_as_real(v, out);
}

// "hits": an integer, a finite real cut toward zero, a boolean, or a text holding
// a whole decimal number. Counts beyond 64 bits are refused rather than wrapped.
bool lenient_int(const JsonValue& v, int64_t* out) {
  switch (v.kind()) {
    case JsonValue::Kind::Int: *out = v.as_int(); return true;
    case JsonValue::Kind::Bool: *out = v.as_bool() ? 1 : 0; return true;
    case JsonValue::Kind::Real: {
      double d = std::trunc(v.as_real());
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return false;
      *out = static_cast<int64_t>(d);
      return true;
    }
    case JsonValue::Kind::String: {
      std::string_view s = strip_blanks(v.as_string());
      bool negative = !s.empty() && s[0] == '-';
      if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
      if (s.empty()) return false;
      uint64_t n = 0;
      for (char c : s) {
        if (c < '0' || c > '9') return false;
        if (n > (UINT64_C(1) << 63) / 10) return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
      }
      if (n > (negative ? (UINT64_C(1) << 63) : (UINT64_C(1) << 63) - 1)) return false;
      *out = negative ? static_cast<int64_t>(0 - n) : static_cast<int64_t>(n);
      return true;
    }
    default: return false;
  }
}

// The members an update reads and writes; null where the record has none.
struct RecordFields {
  JsonValue* hits = nullptr;
  JsonValue* score = nullptr;
  JsonValue* last = nullptr;
  JsonValue* burst = nullptr;
};

// One pass over a record of the usual few members (keys are unique, so the
// first match is the only one) instead of a search per key; a record with many
// extra keys goes through its index.
RecordFields record_fields(JsonObject& rec) {
  RecordFields f;
  if (rec.size() > JsonObject::LINEAR_MAX) {
    f.hits = rec.find("hits");
    f.score = rec.find("score");
    f.last = rec.find("last");
    f.burst = rec.find("burst");
    return f;
  }
  for (std::size_t i = 0; i < rec.size(); ++i) {
    auto& [key, value] = rec.at(i);
    if (key.size() == 4) {
      if (std::memcmp(key.data(), "hits", 4) == 0)
        f.hits = &value;
      else if (std::memcmp(key.data(), "last", 4) == 0)
        f.last = &value;
    } else if (key.size() == 5) {
      if (std::memcmp(key.data(), "score", 5) == 0)
        f.score = &value;
      else if (std::memcmp(key.data(), "burst", 5) == 0)
        f.burst = &value;
    }
  }
  return f;
}

// How a record's "last" takes part in the pruning order. Records go first whose
// "last" cannot be ordered against a number at all (null, a list, an object, or
// a record that is no object), then those whose "last" is a text (texts order
// among themselves), then the numbers (0 when absent): one hand-edited record
// must not stop every save, and garbage is what should go first.
enum class LastRank : uint8_t { Unordered, Text, Number };

// The sort key of a record for pruning: the rank of its "last", its value within
// the rank, then its address. Small (the values are looked at where they are),
// as a big store just loaded holds a million of them.
struct PruneKey {
  const JsonValue* last = nullptr;  // none: 0
  std::size_t index = 0;            // of the record in the store
  LastRank rank = LastRank::Number;
};

ExactNumber last_number(const JsonValue* last) {
  ExactNumber n;  // 0 when absent
  if (last) exact_number(*last, &n);
  return n;
}

// Numbers by exact value, as python's sort orders ints and floats, so that two
// different integers beyond 2^53 never tie; NaN (garbage) first, so the order
// is well defined for any file.
bool prune_before(const JsonObject& db, const PruneKey& a, const PruneKey& b) {
  if (a.rank != b.rank) return a.rank < b.rank;
  int c = 0;
  if (a.rank == LastRank::Text)
    c = a.last->as_string().compare(b.last->as_string());
  else if (a.rank == LastRank::Number)
    c = compare_exact(last_number(a.last), last_number(b.last));
  if (c != 0) return c < 0;
  return db.at(a.index).first < db.at(b.index).first;
}

// A prune that drops this many records is one of a store far larger than it
// keeps (a big file just loaded): the records that stay are then copied into
// fresh memory and the old store freed whole, so that its memory can go back to
// the system instead of staying pinned by the few records left all over it.
// Smaller prunes (a store just above MAX_TRACK, as every save of a busy machine
// makes) keep their records where they are: the memory freed is soon reused.
constexpr std::size_t REBUILD_DROP = 16 * PatternBrain::MAX_TRACK;

// Where an unreadable file is kept: beside the store's file, under its name and
// this.
constexpr const char* UNREADABLE_SUFFIX = ".bad";

}  // namespace

PatternBrain::PatternBrain(std::string path)
    : PatternBrain(std::move(path), current_file_system()) {}

PatternBrain::PatternBrain(std::string path_in, FileSystem& fs)
    : path(std::move(path_in)), fs_(&fs) {
  load();
}

void PatternBrain::load() {
  db = JsonObject();
  _dirty = false;
  unreadable_ = false;
  std::string error;
  if (fs_->exists(path)) {
    std::string text;
    std::optional<JsonValue> doc;
    if (!fs_->read_whole(path, &text, &error) || !(doc = parse_json(std::move(text), &error))) {
      log("WATCHER AI DB load fail: " + error);
      // At once rather than at the first save: another copy of the program
      // starting meanwhile then finds no file, instead of one to keep aside
      // after this copy saved over the unreadable one.
      unreadable_ = true;
      keep_unreadable(&error);
      return;
    }
    if (doc->is_object()) db = std::move(doc->as_object());
  }
  log("WATCHER AI DB loaded (" + std::to_string(db.size()) + ")");
}

JsonValue& PatternBrain::_get(const std::string& ip) {
  JsonValue* d = db.find(ip);
  if (d && !d->falsy()) return *d;
  JsonObject rec;
  rec.set("hits", JsonValue(0));
  rec.set("score", JsonValue(0.0));
  rec.set("first", JsonValue(wall_seconds()));
  rec.set("last", JsonValue(0.0));
  rec.set("burst", JsonValue(JsonArray()));
  _dirty = true;
  return db.set(ip, JsonValue(std::move(rec)));
}

std::optional<Sighting> PatternBrain::update(const std::string& ip, int rport) {
  const double now = wall_seconds();
  JsonValue& d = _get(ip);
  if (!d.is_object()) return std::nullopt;
  JsonObject& rec = d.as_object();

  // Read and check every field before changing any, so a failure leaves the
  // record as it was.
  const auto [hits_field, score_field, last_field, burst_field] = record_fields(rec);
  double last = now;
  if (last_field && !lenient_real(*last_field, &last)) return std::nullopt;
  double score = 0.0;
  if (score_field && !lenient_real(*score_field, &score)) return std::nullopt;
  int64_t hits = 0;
  if (hits_field && !lenient_int(*hits_field, &hits)) return std::nullopt;
  if (hits == INT64_MAX) return std::nullopt;
  JsonArray* const burst =
      burst_field && burst_field->is_array() ? &burst_field->as_array() : nullptr;
  auto in_window = [now](double t) { return now - t <= BURST_WINDOW; };
  // Times are oldest first, so normally what drops out is a run at the front.
  // A list of reals in ascending order (every list this store wrote itself) is
  // known to be one, and in_window holds from some element on (now - t only
  // shrinks as t grows): the times that go are found at the front, and the rest
  // is not read, so thousands of sightings of one address in a scan cost no more
  // than as many of different ones. Any other list is read whole.
  std::size_t kept = 0;
  bool front_only = true;
  if (burst) {
    const JsonArray& times = *burst;
    if (times.ascending_reals()) {
      std::size_t gone = 0;
      while (gone < times.size() && !in_window(times[gone].as_real())) ++gone;
      kept = times.size() - gone;
    } else {
      for (const JsonValue& e : times) {
        double t = 0.0;
        if (!number_as_real(e, &t)) return std::nullopt;
        if (in_window(t))
          ++kept;
        else if (kept != 0)
          front_only = false;
      }
    }
  }

  const double dt = floor_zero(now - last);
  score = floor_zero(score - dt * DECAY_PER_SEC);
  hits += 1;

  if (burst) {
    if (front_only) {
      burst->drop_front(burst->size() - kept);
    } else {
      std::size_t out = 0;
      for (std::size_t i = 0; i < burst->size(); ++i) {
        double t = 0.0;
        number_as_real((*burst)[i], &t);
        if (in_window(t)) (*burst)[out++] = std::move((*burst)[i]);
      }
      burst->resize(out);
    }
  }
  const int64_t burst_hits = static_cast<int64_t>(kept) + 1;

  double points = 0.0;
  if (!is_allowed_server_port(rport)) points += POINTS_WATCHED_PORT;
  if (is_suspicious_prefix(ip)) points += POINTS_SUSPICIOUS;
  if (burst_hits >= BURST_HITS_WARN) points += POINTS_BURST;
  if (rport >= HIGH_PORT) points += POINTS_HIGH_PORT;
  score += points;

  // The fields there are take their new values in place first; appending the
  // missing ones (in the record's key order) may move the members.
  if (hits_field) *hits_field = JsonValue(hits);
  if (score_field) *score_field = JsonValue(score);
  if (last_field) *last_field = JsonValue(now);
  if (burst)
    burst->emplace_back(now);
  else if (burst_field)
    *burst_field = JsonValue(JsonArray(1, JsonValue(now)));
  if (!hits_field) rec.put("hits", JsonValue(hits));
  if (!score_field) rec.put("score", JsonValue(score));
  if (!last_field) rec.put("last", JsonValue(now));
  if (!burst_field) rec.put("burst", JsonValue(JsonArray(1, JsonValue(now))));
  _dirty = true;
  return Sighting{hits, score, burst_hits};
}

bool PatternBrain::keep_unreadable(std::string* error) {
  if (!unreadable_) return true;
  const std::string kept = path + UNREADABLE_SUFFIX;
  // A rename replaces whatever is at `kept`, a link itself rather than what it
  // points to, so nothing planted there is written through.
  if (fs_->rename_over(path, kept, error)) {
    unreadable_ = false;
    log("WATCHER AI DB kept aside as " + kept);
    return true;
  }
  // Gone meanwhile (another copy kept it aside): nothing left to keep.
  if (!fs_->exists(path)) unreadable_ = false;
  return !unreadable_;
}

void PatternBrain::prune() {
  if (db.size() <= MAX_TRACK) return;
  std::vector<PruneKey> keys(db.size());
  for (std::size_t i = 0; i < db.size(); ++i) {
    const JsonValue& rec = db.at(i).second;
    PruneKey& k = keys[i];
    k.index = i;
    if (!rec.is_object()) {
      k.rank = LastRank::Unordered;
      continue;
    }
    k.last = rec.as_object().find("last");
    ExactNumber n;
    if (!k.last || exact_number(*k.last, &n))
      k.rank = LastRank::Number;
    else if (k.last->is_string())
      k.rank = LastRank::Text;
    else
      k.rank = LastRank::Unordered;
  }
  const std::size_t drop = db.size() - MAX_TRACK;
  std::nth_element(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(drop - 1), keys.end(),
                   [this](const PruneKey& a, const PruneKey& b) { return prune_before(db, a, b); });
  std::vector<bool> remove(db.size(), false);
  for (std::size_t i = 0; i < drop; ++i) remove[keys[i].index] = true;
  keys = std::vector<PruneKey>();
  if (drop < REBUILD_DROP) {
    db.erase_flagged(remove);
    return;
  }
  JsonObject kept;
  kept.reserve(MAX_TRACK);
  for (std::size_t i = 0; i < db.size(); ++i) {
    if (remove[i]) continue;
    const auto& [address, rec] = db.at(i);
    kept.put(address, JsonValue(rec));
  }
  db = std::move(kept);
  give_back_free_memory();
}

void PatternBrain::save() {
  if (!_dirty) return;
  std::string error;
  if (!keep_unreadable(&error)) {
    log("WATCHER AI DB save fail: the unreadable file cannot be kept aside: " + error);
    return;
  }
  prune();
  std::string bytes;
  bytes.reserve(db.size() * 128);
  write_json(db, bytes);
  // A data folder deleted while the program runs is made again, and the save
  // tried once more, as the log does for its lines: asked only after a save
  // failed, so a save that succeeds costs no look at the folder.
  if (!replace_file(*fs_, path, bytes, &error) &&
      !(remake_data_dir(*fs_) && replace_file(*fs_, path, bytes, &error))) {
    log("WATCHER AI DB save fail: " + error);
    return;
  }
  _dirty = false;
}

}  // namespace orv
