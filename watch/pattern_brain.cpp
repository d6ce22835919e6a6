#include "watch/pattern_brain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/event_log.h"
#include "watch/address_rules.h"
#include "watch/atomic_file.h"
#include "watch/blank_text.h"
#include "watch/exact_order.h"
#include "watch/json_number.h"
#include "watch/json_reader.h"
#include "watch/json_writer.h"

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

// The sort key of a record for pruning: its "last" (0 when absent) as a number or
// a text, then its address.
struct PruneKey {
  bool is_text = false;
  ExactNumber number;
  const std::string* text = nullptr;
  const std::string* address = nullptr;
  std::size_t index = 0;
};

// Numbers by exact value, as python's sort orders ints and floats, so that two
// different integers beyond 2^53 never tie; NaN (garbage) first, so the order
// is well defined for any file.
bool prune_before(const PruneKey& a, const PruneKey& b) {
  const int c = a.is_text ? a.text->compare(*b.text) : compare_exact(a.number, b.number);
  if (c != 0) return c < 0;
  return *a.address < *b.address;
}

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
  std::string error;
  if (fs_->exists(path)) {
    std::string text;
    std::optional<JsonValue> doc;
    if (!fs_->read_whole(path, &text, &error) || !(doc = parse_json(std::move(text), &error))) {
      log("WATCHER AI DB load fail: " + error);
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
  // Times are oldest first, so normally what drops out is a run at the front and
  // most sightings drop nothing; only then is anything moved.
  std::size_t kept = 0;
  bool front_only = true;
  if (burst) {
    for (const JsonValue& e : *burst) {
      double t = 0.0;
      if (!number_as_real(e, &t)) return std::nullopt;
      if (in_window(t))
        ++kept;
      else if (kept != 0)
        front_only = false;
    }
  }

  const double dt = floor_zero(now - last);
  score = floor_zero(score - dt * DECAY_PER_SEC);
  hits += 1;

  if (burst) {
    if (front_only) {
      burst->erase(burst->begin(), burst->end() - static_cast<std::ptrdiff_t>(kept));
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

bool PatternBrain::prune(std::string* error) {
  if (db.size() <= MAX_TRACK) return true;
  std::vector<PruneKey> keys(db.size());
  bool any_text = false, any_number = false;
  for (std::size_t i = 0; i < db.size(); ++i) {
    const auto& [address, rec] = db.at(i);
    PruneKey& k = keys[i];
    k.address = &address;
    k.index = i;
    if (!rec.is_object()) {
      *error = "record of " + address + " is not an object";
      return false;
    }
    const JsonValue* last = rec.as_object().find("last");
    if (!last) {
      any_number = true;
    } else if (last->is_string()) {
      k.is_text = any_text = true;
      k.text = &last->as_string();
    } else if (exact_number(*last, &k.number)) {
      any_number = true;
    } else {
      *error = "\"last\" of " + address + " cannot be ordered";
      return false;
    }
  }
  if (any_text && any_number) {
    *error = "\"last\" values mix texts and numbers and cannot be ordered";
    return false;
  }
  const std::size_t drop = db.size() - MAX_TRACK;
  std::nth_element(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(drop - 1), keys.end(),
                   prune_before);
  std::vector<bool> remove(db.size(), false);
  for (std::size_t i = 0; i < drop; ++i) remove[keys[i].index] = true;
  db.erase_flagged(remove);
  return true;
}

void PatternBrain::save() {
  if (!_dirty) return;
  std::string error;
  if (!prune(&error)) {
    log("WATCHER AI DB save fail: " + error);
    return;
  }
  std::string bytes;
  bytes.reserve(db.size() * 128);
  write_json(db, bytes);
  if (!replace_file(*fs_, path, bytes, &error)) {
    log("WATCHER AI DB save fail: " + error);
    return;
  }
  _dirty = false;
}

}  // namespace orv
