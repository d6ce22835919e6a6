#pragma once
// PatternBrain: the per-address pattern store and its file.
//
// Each sighting of a remote address adds points by fixed rules (a watched port, a
// suspicious prefix, a burst of sightings within ten seconds, a high port); the
// score drains by DECAY_PER_SEC from one sighting to the next and never goes below
// zero. Records live in `db` in file order, then in the order addresses were first
// seen, and are written back to `path` whole, through a locked temporary twin, by
// save(); at most MAX_TRACK of them, the least recently seen go first.
//
// Records read from the file are read leniently and keep their extra keys and key
// order. A record that cannot be read (a field of the wrong kind) makes update()
// fail and stay as it was. Loading and saving log and never throw. A file that is
// there but cannot be loaded is never saved over: it is kept aside first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/file_system.h"
#include "watch/json_value.h"

namespace orv {

// What one sighting leaves in its address's record.
struct Sighting {
  int64_t hits;        // sightings ever counted
  double score;        // after the drain and this sighting's points
  int64_t burst_hits;  // sightings of the last BURST_WINDOW seconds, this one included
};

class PatternBrain {
 public:
  // Score lost per second between two sightings: a one-off finding is forgotten
  // within a minute or so, a steady one keeps climbing.
  static constexpr double DECAY_PER_SEC = 0.06;
  // Seconds a sighting counts toward the burst.
  static constexpr double BURST_WINDOW = 10;
  // Burst size from which the burst points are added: four sightings in ten
  // seconds is more than one long-lived connection gives.
  static constexpr int64_t BURST_HITS_WARN = 4;
  // Most records kept in the file, so that it and each save stay small.
  static constexpr std::size_t MAX_TRACK = 4000;
  static constexpr double POINTS_WATCHED_PORT = 0.8;  // any port but the allowed servers'
  static constexpr double POINTS_SUSPICIOUS = 1.8;    // a suspicious prefix
  static constexpr double POINTS_BURST = 2.2;         // a burst of BURST_HITS_WARN or more
  static constexpr double POINTS_HIGH_PORT = 0.3;     // remote port HIGH_PORT or above
  static constexpr int HIGH_PORT = 20000;

  // Loads the file at `path` (and logs the load line), on the file system in
  // force.
  explicit PatternBrain(std::string path);
  // The same on the given file system.
  PatternBrain(std::string path, FileSystem& fs);

  // Replaces `db` with the file's records; a missing file, or a file holding
  // another JSON value than an object, gives an empty store. Logs
  // "WATCHER AI DB loaded (n)" or "WATCHER AI DB load fail: <why>" (then `db` is
  // empty). A file that fails to load (unreadable, or not the file format) is
  // renamed to `path` + ".bad", replacing an older one, and that is logged as
  // "WATCHER AI DB kept aside as <path>.bad"; when it cannot be renamed, every
  // save tries again first and fails while it cannot. Leaves `_dirty` false.
  void load();

  // When `_dirty`: prunes to MAX_TRACK records and replaces the file. On failure
  // logs "WATCHER AI DB save fail: <why>", keeps `_dirty` and the old file intact.
  void save();

  // Counts one sighting of `ip` on remote port `rport` now (wall-clock seconds).
  // Nothing when the stored record cannot be read; then it is left as it was.
  std::optional<Sighting> update(const std::string& ip, int rport);

  // The record for `ip`, a fresh one (hits 0, score 0.0, first now, last 0.0, no
  // burst) when there is none or it is false-like (null, false, 0, "", [], {}).
  JsonValue& _get(const std::string& ip);

  std::size_t size() const { return db.size(); }

  std::string path;
  JsonObject db;
  bool _dirty = false;

 private:
  // Drops the least recently seen records above MAX_TRACK, first those whose
  // "last" cannot be ordered against a number.
  void prune();
  // Renames the file that failed to load to `path` + ".bad" when that is still
  // to be done; false (with `error`) while it cannot be and the file is there.
  bool keep_unreadable(std::string* error);

  FileSystem* fs_;
  // The file at `path` failed to load and is not yet kept aside.
  bool unreadable_ = false;
};

}  // namespace orv
